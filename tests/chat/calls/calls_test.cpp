// Voice and video calls between chat windows through the stand-in.
#include "CallFixture.h"

#include "chat/calls/VideoForm.h"
#include "engine/media/AudioTransmitter.h"
#include "engine/media/VideoTransmitter.h"
#include "engine/protocol/CommandCodes.h"
#include "ui/controls/QuorvixMasterVolumeControl.h"
#include "ui/controls/QuorvixMicrophoneVolumeControl.h"

#include <QAction>
#include <QMenu>

TEST_F(CallTest, VideoCallWithVoiceShowsBothPicturesAndLevels)
{
    // Caller gives Alice a camera tinted red and Bob one tinted green, so the colour each picture
    // leans to tells whose camera it came from. It also writes two grey still pictures into the
    // messenger's Images folder.
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    // Nothing is asked for until Alice sees Bob online; the assertion ends the test here
    // otherwise.
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));

    a->VideoButton()->click();
    // PanelState joins the visible hint text and button words with spaces. Right after asking,
    // only the waiting hint and the close button show, with no accept or refuse.
    EXPECT_EQ(PanelState(a), QStringLiteral("等待对方接受视频对话... close"));
    // Bob's window opens on the request.
    ASSERT_TRUE(qxtest::WaitFor([&] { return FindTalkingForm(&bob, QStringLiteral("alice")) != nullptr; }));
    // The lambda's result is not kept, so the window is looked up again; the wait above makes it
    // non-null here.
    TTalkingForm* b = FindTalkingForm(&bob, QStringLiteral("alice"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b->VideoMission() != nullptr; }));
    // The asked side shows its hint with accept and refuse.
    EXPECT_EQ(PanelState(b), QStringLiteral("对方邀请与您视频对话... accept refuse"));
    // The voice tick stays hidden while the video request is open; it is checked as visible only
    // after the call connects.
    EXPECT_FALSE(b->CallPanel()->ChkVoice->isVisible());
    QTest::mouseClick(b->CallPanel()->btnAcceptAV, Qt::LeftButton);

    // Each side sees the other's camera in the contact picture and its own in the corner.
    EXPECT_TRUE(Shows(b->CallPanel()->ImgYourVideo, Qt::red));
    EXPECT_TRUE(Shows(a->CallPanel()->ImgYourVideo, Qt::green));
    // ImgMyVideo is the corner picture of one's own camera: red for Alice, green for Bob.
    EXPECT_TRUE(Shows(a->CallPanel()->ImgMyVideo, Qt::red));
    EXPECT_TRUE(Shows(b->CallPanel()->ImgMyVideo, Qt::green));
    EXPECT_TRUE(a->CallPanel()->OwnVideoShown());
    EXPECT_TRUE(a->CallPanel()->BtnSnapshot->isEnabled());
    // Once the call runs, the hint, accept and refuse are hidden and only close is left.
    EXPECT_EQ(PanelState(a), QStringLiteral("close"));

    // The voice tick asks for voice, which Bob's window takes at once during the video call.
    QCheckBox* voice = a->CallPanel()->ChkVoice;
    ASSERT_TRUE(voice->isVisible());
    // The click lands 6 pixels from the left edge at mid-height, on the box end of the check box
    // rather than at its centre.
    QTest::mouseClick(voice, Qt::LeftButton, {}, QPoint(6, voice->height() / 2));
    // Asking for voice plays exactly one sound on Alice's side.
    EXPECT_EQ(alice.Sounds.size(), 1);
    // Both audio missions connect with no click on Bob's accept button, because a video call is
    // already running.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return a->AudioMission() && a->AudioMission()->Connected && b->AudioMission() && b->AudioMission()->Connected;
    }, 15000));
    // The tone playing into Alice's microphone must raise her microphone meter and Bob's master
    // meter above zero.
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return a->CallPanel()->MicrophoneVolume->PeakValue() > 0 && b->CallPanel()->MasterVolume->PeakValue() > 0;
    }, 15000));

    // "结束视频对话" ends the video; the voice goes on and "视频" rests a moment.
    ASSERT_TRUE(a->StopVideoAction()->isVisible());
    // Triggering the stop item clears Alice's video mission at once, with no wait.
    a->StopVideoAction()->trigger();
    EXPECT_FALSE(a->VideoMission());
    EXPECT_FALSE(a->VideoButton()->isEnabled());
    EXPECT_FALSE(a->CallPanel()->OwnVideoShown());
    // Bob's side loses its video mission through the relayed stop, and its video button rests too.
    EXPECT_TRUE(qxtest::WaitFor([&] { return !b->VideoMission() && !b->VideoButton()->isEnabled(); }));
    EXPECT_TRUE(a->AudioMission());
    // The video button rests only for a while: both sides enable it again, and the voice call is
    // still there.
    EXPECT_TRUE(qxtest::WaitFor([&] { return a->VideoButton()->isEnabled() && b->VideoButton()->isEnabled(); }));
    // Without a video call, the contact picture falls back to the still image that Caller wrote,
    // which leans grey.
    EXPECT_EQ(Lean(a->CallPanel()->ImgYourVideo->Image()), QColor(Qt::gray));  // the still picture again

    // A second voice call in the same window is refused by the window itself.
    a->AudioButton()->click();
    // The relayed count stays at one, so the second click on the audio button sent no request
    // through the call service.
    EXPECT_EQ(fCalls->Relayed(QxCmd::VoiceRequest), 1);
    a->StopAudioAction()->trigger();
    // "person" means the call panel is hidden. Stopping the last call must bring both windows back
    // to that state.
    EXPECT_TRUE(qxtest::WaitFor([&] { return PanelState(a) == "person" && PanelState(b) == "person"; }));
}

// Eight ways of ending a request or a call are run in turn in the same pair of windows. Each pass
// must leave no missions and the original widths, because the next pass starts from there.
TEST_F(CallTest, EachEndingOfARequestOrCallBringsBothPanelsBack)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    TTalkingForm* b = Window(bob, QStringLiteral("alice"));
    // The widths are taken before any panel opens; each pass compares against them.
    const int aWidth = a->width(), bWidth = b->width();
    enum Step { BobRefuses, AliceCancels, AliceCloses, BobCloses };
    const struct {
        const char* Name;
        bool Video;
        bool Establish;
        Step How;
        // For each case, the call-service counter must rise by exactly one for this command.
        uint8_t Counted;  // the command the stand-in relays for it
    } cases[] = {
        {"video refused", true, false, BobRefuses, QxCmd::VideoResponse},
        {"video cancelled", true, false, AliceCancels, QxCmd::VideoRequestCancelled},
        {"video stopped by the caller", true, true, AliceCloses, QxCmd::VideoStopped},
        {"video stopped by the callee", true, true, BobCloses, QxCmd::VideoStopped},
        {"voice refused", false, false, BobRefuses, QxCmd::VoiceResponse},
        {"voice cancelled", false, false, AliceCancels, QxCmd::VoiceRequestCancelled},
        {"voice stopped by the caller", false, true, AliceCloses, QxCmd::VoiceStopped},
        {"voice stopped by the callee", false, true, BobCloses, QxCmd::VoiceStopped},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the case name to every failure inside this pass.
        SCOPED_TRACE(c.Name);
        auto mission = [&c](TTalkingForm* f) -> TCallMission* {
            // The cast to the TCallMission base gives both branches of the conditional one type,
            // so each case checks the video or audio mission through the same code.
            return c.Video ? static_cast<TCallMission*>(f->VideoMission()) : f->AudioMission();
        };
        (c.Video ? a->VideoButton() : a->AudioButton())->click();
        // The request reaches Bob when his window holds a mission of the chosen kind.
        ASSERT_TRUE(qxtest::WaitFor([&] { return mission(b) != nullptr; }));
        // Voice alone waits for the accept button.
        EXPECT_FALSE(mission(b)->Connected);
        EXPECT_EQ(PanelState(b), c.Video ? QStringLiteral("对方邀请与您视频对话... accept refuse")
                                         : QStringLiteral("对方邀请与您语音对话... accept refuse"));
        // Only the established cases accept. The rest end while the request is still open, so the
        // same close button counts as a cancel for AliceCancels and as a stop for AliceCloses.
        if (c.Establish) {
            QTest::mouseClick(b->CallPanel()->btnAcceptAV, Qt::LeftButton);
            ASSERT_TRUE(qxtest::WaitFor([&] { return mission(a) && mission(a)->Connected && mission(b)->Connected; }));
        }
        // The panel with its pictures fits in each window, none cut off at the edge.
        for (TTalkingForm* f : {a, b}) {
            // The panel's rectangle is mapped into the window's coordinates. contains() then
            // requires the whole panel to lie inside the window; the failure message prints the
            // window width and the panel's right edge.
            const auto panel = [f] { return QRect(f->CallPanel()->mapTo(f, QPoint(0, 0)), f->CallPanel()->size()); };
            EXPECT_TRUE(qxtest::WaitFor([&] { return f->rect().contains(panel()); }))
                << f->width() << " wide, panel ends at " << panel().right();
        }
        // The counter is read just before ending, so exactly one new relay of this command is
        // expected.
        const int before = fCalls->Relayed(c.Counted);
        switch (c.How) {
        case BobRefuses:
            QTest::mouseClick(b->CallPanel()->btnRejectAV, Qt::LeftButton);
            break;
        case AliceCancels:
        case AliceCloses:
            QTest::mouseClick(a->CallPanel()->btnCloseAV, Qt::LeftButton);
            break;
        case BobCloses:
            QTest::mouseClick(b->CallPanel()->btnCloseAV, Qt::LeftButton);
            break;
        }
        // A refusal must relay the response, a cancel must relay the cancellation, and a close
        // must relay the stop command.
        EXPECT_TRUE(qxtest::WaitFor([&] { return fCalls->Relayed(c.Counted) == before + 1; }));
        EXPECT_TRUE(qxtest::WaitFor([&] { return PanelState(a) == "person" && PanelState(b) == "person"; }))
            << PanelState(a).toStdString() << " / " << PanelState(b).toStdString();
        // Both windows must drop the mission of this kind.
        EXPECT_FALSE(mission(a));
        EXPECT_FALSE(mission(b));
        // The width taken for the panel is given back.
        EXPECT_EQ(a->width(), aWidth);
        EXPECT_EQ(b->width(), bWidth);
        // Alice's client must hold no audio or video call after the ending.
        EXPECT_TRUE(alice.fClient.AudioCalls.empty() && alice.fClient.VideoCalls.empty());
        // This is an ASSERT because the next pass begins by clicking a call button, and the video
        // button rests for a while after each ending.
        ASSERT_TRUE(qxtest::WaitFor([&] { return a->VideoButton()->isEnabled() && b->VideoButton()->isEnabled(); }));
    }
}

TEST_F(CallTest, ANewRequestEndsTheOldCallByItsStateAndCanBeAccepted)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    TTalkingForm* b = Window(bob, QStringLiteral("alice"));
    // The unanswered case runs first, then the established one, both in the same pair of windows.
    for (const bool established : {false, true}) {
        SCOPED_TRACE(established ? "established" : "unanswered");
        // Alice's own request waits (or runs); then Bob's side asks anew.
        a->VideoButton()->click();
        ASSERT_TRUE(qxtest::WaitFor([&] { return b->VideoMission() != nullptr; }));
        if (established) {
            QTest::mouseClick(b->CallPanel()->btnAcceptAV, Qt::LeftButton);
            ASSERT_TRUE(qxtest::WaitFor([&] { return a->VideoMission() && a->VideoMission()->Connected; }));
        }
        // The cancellation count is read before Bob's new request, so any cancel sent for Alice
        // can be seen.
        const int cancels = fCalls->Relayed(QxCmd::VideoRequestCancelled);
        // Bob's client sends a fresh video request directly, not through his window. Alice's own
        // request, or the running call, is still there when it arrives.
        bob.fClient.SendVideoTransmiteRequest(QStringLiteral("alice"));
        // The wait ends when Alice's window holds a mission she did not ask for, meaning the
        // incoming request has replaced her old one.
        ASSERT_TRUE(qxtest::WaitFor([&] { return a->VideoMission() && !a->VideoMission()->OwnRequest; }));
        EXPECT_EQ(PanelState(a), QStringLiteral("对方邀请与您视频对话... accept refuse"));
        // Nothing answered the new call on Alice's behalf.
        EXPECT_EQ(fCalls->Relayed(QxCmd::VideoRequestCancelled), cancels);
        // Alice can accept the new request: each side's contact picture then leans to the other's
        // camera tint.
        QTest::mouseClick(a->CallPanel()->btnAcceptAV, Qt::LeftButton);
        EXPECT_TRUE(Shows(a->CallPanel()->ImgYourVideo, Qt::green));
        EXPECT_TRUE(Shows(b->CallPanel()->ImgYourVideo, Qt::red));
        // Alice closes the call; both panels must hide and both video buttons come back before the
        // next pass.
        QTest::mouseClick(a->CallPanel()->btnCloseAV, Qt::LeftButton);
        ASSERT_TRUE(qxtest::WaitFor([&] { return PanelState(a) == "person" && PanelState(b) == "person"; }));
        ASSERT_TRUE(qxtest::WaitFor([&] { return a->VideoButton()->isEnabled() && b->VideoButton()->isEnabled(); }));
    }
}

// Closing a window ends its voice call according to its state. Alice's unanswered request is
// cancelled, Bob's open offer is refused, and a connected call is stopped.
TEST_F(CallTest, ClosingTheWindowEndsItsCallsByTheirState)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob")}));
    enum Closer { Alice, Bob };
    const struct {
        const char* Name;
        bool Establish;
        Closer Who;
        uint8_t Counted;
    } cases[] = {
        {"own request cancelled", false, Alice, QxCmd::VoiceRequestCancelled},
        {"incoming request refused", false, Bob, QxCmd::VoiceResponse},
        {"connected call stopped", true, Alice, QxCmd::VoiceStopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window is opened on every pass, because the previous pass closed and freed the
        // windows.
        TTalkingForm* a = Window(alice, QStringLiteral("bob"));
        a->AudioButton()->click();
        ASSERT_TRUE(qxtest::WaitFor([&] {
            // Bob's window opens on the request, so it is looked up inside the wait.
            TTalkingForm* b = FindTalkingForm(&bob, QStringLiteral("alice"));
            return b && b->AudioMission();
        }));
        TTalkingForm* b = FindTalkingForm(&bob, QStringLiteral("alice"));
        if (c.Establish) {
            QTest::mouseClick(b->CallPanel()->btnAcceptAV, Qt::LeftButton);
            ASSERT_TRUE(qxtest::WaitFor([&] { return a->AudioMission() && a->AudioMission()->Connected; }));
        }
        const int before = fCalls->Relayed(c.Counted);
        // The refusal count is kept too, so a stop or a cancel can be checked not to count as a
        // refusal as well.
        const int refusals = fCalls->Relayed(QxCmd::VoiceResponse);
        TTalkingForm* closing = c.Who == Alice ? a : b;
        TTalkingForm* other = c.Who == Alice ? b : a;
        // Replacing Confirm answers yes to the question about ending the call, so close() goes on
        // without a dialog.
        closing->Confirm = [](const QString&) { return true; };  // the user agrees to end the call
        closing->close();
        EXPECT_TRUE(qxtest::WaitFor([&] { return fCalls->Relayed(c.Counted) == before + 1; }));
        // The check is skipped for the refusal case, whose own command is VoiceResponse.
        if (c.Counted != QxCmd::VoiceResponse) {
            EXPECT_EQ(fCalls->Relayed(QxCmd::VoiceResponse), refusals);  // a stop is no refusal
        }
        // The window that stays open must lose its mission and hide its panel.
        EXPECT_TRUE(qxtest::WaitFor([&] { return !other->AudioMission() && PanelState(other) == "person"; }));
        EXPECT_TRUE(qxtest::WaitFor([&] { return alice.fClient.AudioCalls.empty() && bob.fClient.AudioCalls.empty(); }));
        // Both messengers' windows are freed so that the next pass starts from no windows at all.
        FreeAllTalkingForms(&alice);
        FreeAllTalkingForms(&bob);
    }
}

// The send and receive switches are static on TAudioTransmitter and persist past this test. The
// Restore destructor turns both back on even when an assertion leaves the test early.
TEST_F(CallTest, VoiceOptionItemsTurnSendingAndPlayingOffAndOn)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    TCallPanel* p = a->CallPanel();
    struct Restore {
        ~Restore()
        {
            TAudioTransmitter::SetSendVoice(true);
            TAudioTransmitter::SetReceiveVoice(true);
        }
    } restore;
    // Emitting aboutToShow makes the panel update which items are enabled, without popping the
    // menu up.
    emit p->MicrophoneMenu->aboutToShow();
    EXPECT_TRUE(p->miStopSend->isEnabled());
    EXPECT_FALSE(p->miResumeSend->isEnabled());
    // The icon is rendered at 16×16 in premultiplied ARGB and compared with Picture(index).
    // Indexes 0 and 1 are the microphone on and off, and 2 and 3 the speaker on and off.
    const auto shows = [p](QToolButton* b, int picture) {
        return b->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
               p->Picture(picture);
    };
    EXPECT_TRUE(shows(p->BtnMicrophoneOptions, 0));
    EXPECT_TRUE(shows(p->BtnSpeakerOptions, 2));
    // Stopping the send turns the static send switch off and puts picture 1 on the microphone
    // button.
    p->miStopSend->trigger();
    EXPECT_FALSE(TAudioTransmitter::GetSendVoice());
    EXPECT_TRUE(shows(p->BtnMicrophoneOptions, 1));
    emit p->MicrophoneMenu->aboutToShow();
    EXPECT_FALSE(p->miStopSend->isEnabled());
    EXPECT_TRUE(p->miResumeSend->isEnabled());
    p->miResumeSend->trigger();
    EXPECT_TRUE(TAudioTransmitter::GetSendVoice());
    EXPECT_TRUE(shows(p->BtnMicrophoneOptions, 0));

    // Turning playing off works the same way on the speaker side, with picture 3.
    p->miStopReceive->trigger();
    EXPECT_FALSE(TAudioTransmitter::GetReceiveVoice());
    EXPECT_TRUE(shows(p->BtnSpeakerOptions, 3));
    emit p->SpeakerMenu->aboutToShow();
    EXPECT_TRUE(p->miResumeReceive->isEnabled());
    p->miResumeReceive->trigger();
    EXPECT_TRUE(TAudioTransmitter::GetReceiveVoice());
    EXPECT_TRUE(shows(p->BtnSpeakerOptions, 2));
    // The two audio pictures differ, so the icon checks above really tell on from off.
    EXPECT_FALSE(TCallPanel::AudioPicture(0) == TCallPanel::AudioPicture(1));
}

TEST_F(CallTest, PicturesAndLevelsReachOnlyTheirContactsWindowAndOneMayCloseMidCall)
{
    // Video with Bob and voice with Carol at once: one engine, two windows.
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    TTestMessenger& carol = Caller(QStringLiteral("carol"), QColor(0, 0, 220));
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob"), QStringLiteral("carol")}));
    TTalkingForm* ab = Window(alice, QStringLiteral("bob"));
    TTalkingForm* ac = Window(alice, QStringLiteral("carol"));
    TTalkingForm* b = Window(bob, QStringLiteral("alice"));
    TTalkingForm* c = Window(carol, QStringLiteral("alice"));
    // VideoCall asserts that both sides are connected and show their own video before returning.
    VideoCall(ab, b);
    ac->AudioButton()->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return c->AudioMission() != nullptr; }));
    QTest::mouseClick(c->CallPanel()->btnAcceptAV, Qt::LeftButton);
    ASSERT_TRUE(Shows(ab->CallPanel()->ImgYourVideo, Qt::green));
    // Alice's microphone meter in Carol's window must move, showing the voice call is live.
    ASSERT_TRUE(qxtest::WaitFor([&] { return ac->CallPanel()->MicrophoneVolume->PeakValue() > 0; }, 15000));
    // Pictures and levels keep coming; each goes to its own contact's window only.
    for (int i = 0; i < 20; ++i) {
        // Twenty checks 20 ms apart: Bob's window stays green with its microphone meter at zero,
        // and Carol's window never gets a picture.
        QTest::qWait(20);
        ASSERT_EQ(Lean(ab->CallPanel()->ImgYourVideo->Image()), QColor(Qt::green));
        ASSERT_EQ(ab->CallPanel()->MicrophoneVolume->PeakValue(), 0);
        ASSERT_TRUE(ac->CallPanel()->ImgYourVideo->Image().isNull());
    }
    // Carol's window goes mid-call; Bob's pictures still reach Alice's other window.
    const int stops = fCalls->Relayed(QxCmd::VoiceStopped);
    ac->Confirm = [](const QString&) { return true; };  // the user agrees to end the call
    ac->close();
    EXPECT_TRUE(qxtest::WaitFor([&] { return fCalls->Relayed(QxCmd::VoiceStopped) == stops + 1; }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return PanelState(c) == "person"; }));
    // More than three new paints after the close show that Bob's pictures still reach Alice's
    // window.
    const int paints = ab->CallPanel()->ImgYourVideo->Paints();
    EXPECT_TRUE(qxtest::WaitFor([&] { return ab->CallPanel()->ImgYourVideo->Paints() > paints + 3; }, 15000));
    EXPECT_EQ(Lean(ab->CallPanel()->ImgYourVideo->Image()), QColor(Qt::green));
    // And Bob's window closing mid-call leaves Alice's window in one piece.
    b->Confirm = [](const QString&) { return true; };
    // Bob closing his window ends the video call; Alice's panel must hide.
    b->close();
    EXPECT_TRUE(qxtest::WaitFor([&] { return PanelState(ab) == "person"; }));
}

TEST_F(CallTest, SnapshotIsNamedWithoutSlashesAndHoldsTheShownPicture)
{
    // A default-constructed QLocale captures the current default locale so it can be set back at
    // the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The date parts are joined with dashes and not slashes, which would be taken as folder
    // separators in a file name.
    EXPECT_EQ(TTalkingForm::SnapshotFileName(QDate(2026, 3, 4)), QStringLiteral("照片_2026-03-04.BMP"));

    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    TTalkingForm* b = Window(bob, QStringLiteral("alice"));
    VideoCall(a, b);
    ASSERT_TRUE(Shows(a->CallPanel()->ImgYourVideo, Qt::green));
    QString proposed;
    const QString file = fTemp.path() + QStringLiteral("/snap.bmp");
    // This hook replaces the save dialog. It records the proposed name and returns a path in the
    // temporary folder.
    a->ChooseSnapshotFile = [&](const QString& name) {
        proposed = name;
        return file;
    };
    // What was shown when the button was pressed is what the file holds.
    QTest::mouseClick(a->CallPanel()->BtnSnapshot, Qt::LeftButton);
    // The picture is read right after the click. Converting to RGB32 lets it compare pixel for
    // pixel with the saved BMP.
    const QImage shown = a->CallPanel()->ImgYourVideo->Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Lean(shown), QColor(Qt::green));
    EXPECT_FALSE(proposed.contains(QLatin1Char('/')));
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("照片_")));
    const QImage saved(file, "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown);
    // The default locale is put back so later tests do not run under the Chinese locale.
    QLocale::setDefault(before);
}

TEST_F(CallTest, VideoRestsWhileAVoiceCallIsAskedAndTheMenuCarriesBothCalls)
{
    TTestMessenger& alice = Caller(QStringLiteral("alice"), QColor(220, 0, 0));
    TTestMessenger& bob = Caller(QStringLiteral("bob"), QColor(0, 220, 0));
    ASSERT_TRUE(SeesOnline(alice, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(alice, QStringLiteral("bob"));
    TTalkingForm* b = Window(bob, QStringLiteral("alice"));
    // The video button carries a menu whose first item is the video call and second the voice
    // call.
    QMenu* menu = a->VideoButton()->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().value(0), a->VideoCallItem());
    EXPECT_EQ(menu->actions().value(1), a->AudioCallItem());
    EXPECT_EQ(a->VideoCallItem()->text(), QStringLiteral("视频通信(&V)"));
    EXPECT_EQ(a->AudioCallItem()->text(), QStringLiteral("语音通信(&A)"));
    // Resting means both the button and the menu item are disabled; being ready means both are
    // enabled.
    auto videoRests = [](TTalkingForm* f) { return !f->VideoButton()->isEnabled() && !f->VideoCallItem()->isEnabled(); };
    auto videoReady = [](TTalkingForm* f) { return f->VideoButton()->isEnabled() && f->VideoCallItem()->isEnabled(); };
    auto fromMenu = [&](Qt::Key key) {
        // The menu pops up under the video button and then gets the accelerator key, A for the
        // voice item or V for the video item.
        menu->popup(a->VideoButton()->mapToGlobal(QPoint(0, a->VideoButton()->height())));
        ASSERT_TRUE(qxtest::WaitFor([&] { return menu->isVisible(); }));
        QTest::keyClick(menu, key);
    };

    // "语音通信(&A)": video rests on the asking side while the request waits,
    // and on the asked side while the offer is open.
    fromMenu(Qt::Key_A);
    // The mission exists right after the key press, with no wait.
    ASSERT_TRUE(a->AudioMission());
    EXPECT_TRUE(videoRests(a));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b->AudioMission() != nullptr; }));
    EXPECT_TRUE(videoRests(b));
    // Bob refuses: his side is ready again at once, while Alice's side waits for the relayed
    // response.
    QTest::mouseClick(b->CallPanel()->btnRejectAV, Qt::LeftButton);
    // The refusal leaves no call: video is back on both sides.
    EXPECT_TRUE(videoReady(b));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !a->AudioMission() && videoReady(a); }));

    // "视频通信(&V)": an incoming video offer rests the other side's video too.
    fromMenu(Qt::Key_V);
    // A video request rests video on the asking side just as a voice request does.
    ASSERT_TRUE(a->VideoMission());
    EXPECT_TRUE(videoRests(a));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b->VideoMission() != nullptr; }));
    EXPECT_TRUE(videoRests(b));
    // Alice cancels: her side is ready at once, while Bob's side clears after the relayed
    // cancellation.
    QTest::mouseClick(a->CallPanel()->btnCloseAV, Qt::LeftButton);
    EXPECT_TRUE(videoReady(a));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !b->VideoMission() && videoReady(b); }));
}
