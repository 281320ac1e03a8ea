/*
 * Connects sixteen callbacks of the host's client to that host's chat windows, and each handler is
 * given the contact's login. The two incoming requests, video and audio, go through a helper that
 * opens or finds the window and flashes a new one. The other fourteen go through a helper that
 * only finds an open window and drops the event when there is none. The destructor sets the same
 * sixteen callbacks back to null. The client is held through a QPointer, so when there is no
 * client, or it is gone by teardown, nothing is hooked or unhooked.
 */
#include "chat/talking/CallEvents.h"

#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingForms.h"
#include "engine/core/QuorvixClient.h"

// The host must be non-null: its client is read here, before any check.
TTalkingCallEvents::TTalkingCallEvents(ITalkingHost* host) : fHost(host), fClient(host->Client())
{
    TQuorvixClient* c = fClient;
    if (!c)
        return;
    // The window of the login, when one is open; closed windows have left the list.
    auto to = [host](const QString& login, auto&& step) {
        if (TTalkingForm* f = FindTalkingForm(host, login))
            step(f);
    };
    // A call request: the window by the request rule, then the user's eye
    // is drawn to it (a flash and the message sound) when it is not in front.
    auto opened = [host](const QString& login, auto&& step) {
        // Whether the window existed is taken before OpenTalkingFormForCall runs, so only a window
        // this request created is flashed; a null result drops the event.
        const bool wasOpen = FindTalkingForm(host, login) != nullptr;
        if (TTalkingForm* f = OpenTalkingFormForCall(host, login)) {
            step(f);
            if (!wasOpen)
                f->FlashWindow();
        }
    };
    c->OnGettedVideoTransmiteRequest = [opened](QObject*, const QString& l) {
        opened(l, [](TTalkingForm* f) { f->GettedVideoTransmiteRequest(); });
    };
    c->OnSendedVideoTransmiteRequest = [to](QObject*, const QString& l) {
        to(l, [](TTalkingForm* f) { f->SendedVideoTransmiteRequest(); });
    };
    c->OnGettedVideoTransmiteResponse = [to](QObject*, const QString& l, bool accepted) {
        to(l, [accepted](TTalkingForm* f) { f->GettedVideoTransmiteResponse(accepted); });
    };
    // The two boolean arguments of this event are not passed on.
    c->OnGettedVideoTransmiteConnectted = [to](QObject*, const QString& l, bool, bool) {
        to(l, [](TTalkingForm* f) { f->GettedVideoTransmiteConnectted(); });
    };
    c->OnGettedCancelVideoTransmite = [to](QObject*, const QString& l) {
        to(l, [](TTalkingForm* f) { f->GettedCancelVideoTransmite(); });
    };
    c->OnGettedStopVideoTransmite = [to](QObject*, const QString& l, bool stopper) {
        to(l, [stopper](TTalkingForm* f) { f->GettedStopVideoTransmite(stopper); });
    };
    c->OnGettedAudioTransmiteRequest = [opened](QObject*, const QString& l) {
        opened(l, [](TTalkingForm* f) { f->GettedAudioTransmiteRequest(); });
    };
    c->OnSendedAudioTransmiteRequest = [to](QObject*, const QString& l) {
        to(l, [](TTalkingForm* f) { f->SendedAudioTransmiteRequest(); });
    };
    c->OnGettedAudioTransmiteResponse = [to](QObject*, const QString& l, bool accepted) {
        to(l, [accepted](TTalkingForm* f) { f->GettedAudioTransmiteResponse(accepted); });
    };
    c->OnGettedAudioTransmiteConnectted = [to](QObject*, const QString& l) {
        to(l, [](TTalkingForm* f) { f->GettedAudioTransmiteConnectted(); });
    };
    c->OnGettedCancelAudioTransmite = [to](QObject*, const QString& l) {
        to(l, [](TTalkingForm* f) { f->GettedCancelAudioTransmite(); });
    };
    c->OnGettedStopAudioTransmite = [to](QObject*, const QString& l, bool stopper) {
        to(l, [stopper](TTalkingForm* f) { f->GettedStopAudioTransmite(stopper); });
    };
    c->OnReceivedVideoImage = [to](QObject*, const QString& l, const QImage& picture) {
        // The picture is captured by reference, which holds because the step runs inside to before
        // the handler returns.
        to(l, [&picture](TTalkingForm* f) { f->ShowContactVideoImage(picture); });
    };
    c->OnCapturedVideoImage = [to](QObject*, const QString& l, const QImage& picture) {
        to(l, [&picture](TTalkingForm* f) { f->ShowOwnVideoImage(picture); });
    };
    c->OnCalculatedWaveInVolume = [to](QObject*, const QString& l, int volume) {
        to(l, [volume](TTalkingForm* f) { f->ShowMicrophoneLevel(volume); });
    };
    c->OnCalculatedWaveOutVolume = [to](QObject*, const QString& l, int volume) {
        to(l, [volume](TTalkingForm* f) { f->ShowSpeakerLevel(volume); });
    };
}

TTalkingCallEvents::~TTalkingCallEvents()
{
    TQuorvixClient* c = fClient;
    if (!c)
        return;
    // Clears each handler the constructor set; they capture the host pointer, and clearing them
    // stops the engine reaching this host's windows through them.
    c->OnGettedVideoTransmiteRequest = nullptr;
    c->OnSendedVideoTransmiteRequest = nullptr;
    c->OnGettedVideoTransmiteResponse = nullptr;
    c->OnGettedVideoTransmiteConnectted = nullptr;
    c->OnGettedCancelVideoTransmite = nullptr;
    c->OnGettedStopVideoTransmite = nullptr;
    c->OnGettedAudioTransmiteRequest = nullptr;
    c->OnSendedAudioTransmiteRequest = nullptr;
    c->OnGettedAudioTransmiteResponse = nullptr;
    c->OnGettedAudioTransmiteConnectted = nullptr;
    c->OnGettedCancelAudioTransmite = nullptr;
    c->OnGettedStopAudioTransmite = nullptr;
    c->OnReceivedVideoImage = nullptr;
    c->OnCapturedVideoImage = nullptr;
    c->OnCalculatedWaveInVolume = nullptr;
    c->OnCalculatedWaveOutVolume = nullptr;
}
