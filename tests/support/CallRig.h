#pragma once
// What a call test adds to a stand-in with logged-in clients: the call
// signalling, a sound card's mixer (the level bars show levels only with one),
// short call timings, a tone for the test microphones and tinted test cameras.
// Header only: it needs the stand-in, the engine and the toolkit, which the
// shared test support does not link.
#include "chat/talking/TalkingTiming.h"
#include "engine/core/QuorvixClient.h"
#include "engine/media/CallTransmitter.h"
#include "engine/media/TestMediaDevices.h"
#include "standin/handlers/CallService.h"
#include "ui/audio/FakeAudioMixer.h"

#include <QProcess>
#include <memory>

class TCallRig {
public:
    // Returns false when the tone cannot be made (sox missing or failing).
    bool Start(TStandinServer& server, TLoginService& login, const QString& tempDir)
    {
        Calls = std::make_unique<TCallService>(server, login);
        Mixer = TFakeMixerState::SoundCards();
        SetAudioMixerFactory([s = Mixer] { return std::make_unique<TFakeAudioMixer>(s); });
        TCallTransmitter::LinkWaitMs = 300;
        TalkingTiming().VideoReenable = 400;
        Tone = tempDir + QStringLiteral("/tone.wav");
        QProcess sox;
        sox.start(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", "-b", "16", Tone, "synth", "30", "sine", "440",
                                          "vol", "0.8"});
        return sox.waitForFinished(30000) && sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
    }

    // After the clients are gone.
    void Stop()
    {
        Calls.reset();
        SetAudioMixerFactory(nullptr);
    }

    // The client's camera leans to the tint; its microphone plays the tone.
    void GiveDevices(TQuorvixClient& c, const QColor& tint) const
    {
        auto devices = std::make_shared<TTestMediaDevices>();
        devices->CameraTint = tint;
        devices->InputWav = Tone;
        c.MediaDevices = devices;
    }

    std::unique_ptr<TCallService> Calls;
    std::shared_ptr<TFakeMixerState> Mixer;
    QString Tone;
};
