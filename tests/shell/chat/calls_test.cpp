// Voice and video calls between the main window's chat windows and another
// client, through the stand-in's call signalling.
#include "CallChatFixture.h"
#include "support/WindowCheck.h"

#include "chat/dialogs/pickers/AddUserForm.h"
#include "chat/talking/CallMission.h"
#include "chat/talking/CallPanel.h"
#include "engine/model/QuorvixUser.h"
#include "engine/protocol/CommandCodes.h"
#include "ui/controls/QuorvixMasterVolumeControl.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// What the bare client hears of its calls with alice.
struct TPeerLog {
    bool VideoAnswered = false, VideoAccepted = false, VideoStopped = false, VideoCancelled = false;
    bool VideoRequested = false, AudioRequested = false, AudioConnected = false, AudioStopped = false;
    bool AudioCancelled = false;
    int AudioRequests = 0;
    QImage LastFrame;
};

}  // namespace

class MainCallTest : public CallChatTest {
protected:
    // Alice's main window with a red camera and bob's bare client with a green one.
    TQuorvixClient& Bob()
    {
        fRig.GiveDevices(*Alice().QuorvixClient, QColor(220, 0, 0));
        TQuorvixClient& bob = Engine(kBob);
        fRig.GiveDevices(bob, QColor(0, 220, 0));
        bob.OnGettedVideoTransmiteRequest = [this](QObject*, const QString&) { fPeer.VideoRequested = true; };
        bob.OnGettedAudioTransmiteRequest = [this](QObject*, const QString&) {
            fPeer.AudioRequested = true;
            ++fPeer.AudioRequests;
        };
        bob.OnGettedCancelAudioTransmite = [this](QObject*, const QString&) { fPeer.AudioCancelled = true; };
        bob.OnGettedVideoTransmiteResponse = [this](QObject*, const QString&, bool accepted) {
            fPeer.VideoAnswered = true;
            fPeer.VideoAccepted = accepted;
        };
        bob.OnGettedStopVideoTransmite = [this](QObject*, const QString&, bool) { fPeer.VideoStopped = true; };
        bob.OnGettedCancelVideoTransmite = [this](QObject*, const QString&) { fPeer.VideoCancelled = true; };
        bob.OnReceivedVideoImage = [this](QObject*, const QString&, const QImage& image) { fPeer.LastFrame = image; };
        bob.OnGettedAudioTransmiteConnectted = [this](QObject*, const QString&) { fPeer.AudioConnected = true; };
        bob.OnGettedStopAudioTransmite = [this](QObject*, const QString&, bool) { fPeer.AudioStopped = true; };
        EXPECT_TRUE(AliceSeesOnline(kBob));
        return bob;
    }

    TPeerLog fPeer;
};

TEST_F(MainCallTest, AContactsVideoAndVoiceCallOpensItsWindowRunsBothWaysAndHangsUp)
{
    TQuorvixClient& bob = Bob();
    bob.SendVideoTransmiteRequest(QStringLiteral("10001"));

    // The request opens bob's window in the main window's messenger.
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) && WindowOf(kBob)->VideoMission(); }, 15000));
    TTalkingForm* w = WindowOf(kBob);
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->CallPanel()->btnAcceptAV->isVisible(); }));
    EXPECT_EQ(w->CallPanel()->lblAVHint->text(), QStringLiteral("对方邀请与您视频对话..."));
    QTest::mouseClick(w->CallPanel()->btnAcceptAV, Qt::LeftButton);

    // Each side sees the other's camera; alice sees her own in the corner.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.VideoAnswered; }));
    EXPECT_TRUE(fPeer.VideoAccepted);
    EXPECT_TRUE(Shows(w->CallPanel()->ImgYourVideo, Qt::green));
    EXPECT_TRUE(Shows(w->CallPanel()->ImgMyVideo, Qt::red));
    EXPECT_TRUE(qxtest::WaitFor([&] { return qxtest::ColourLean(fPeer.LastFrame) == QColor(Qt::red); }, 15000));
    const QStringList unseen = qxtest::UnseenControls(w);
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char('\n')).toStdString();

    // Voice asked during the running video is taken at once, and bob's tone moves alice's speaker bar.
    bob.SendAudioTransmiteRequest(QStringLiteral("10001"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioConnected && w->AudioMission() && w->AudioMission()->Connected; },
                                15000));
    EXPECT_TRUE(qxtest::WaitFor([&] { return w->CallPanel()->MasterVolume->PeakValue() > 0; }, 15000));

    // Alice hangs up both; bob hears of each and her panel shows the contact again.
    w->StopVideoAction()->trigger();
    EXPECT_TRUE(qxtest::WaitFor([&] { return fPeer.VideoStopped; }));
    w->StopAudioAction()->trigger();
    EXPECT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioStopped; }));
    EXPECT_FALSE(w->CallPanel()->isVisible());
    EXPECT_EQ(fRig.Calls->Relayed(QxCmd::VideoStopped), 1);
}

TEST_F(MainCallTest, AliceCallsFromHerWindowAndTheContactsAnswerOrHangUpReachIt)
{
    TQuorvixClient& bob = Bob();
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);

    // Voice: the ring plays through the main window's player; bob refuses and the panel closes.
    fSounds.clear();
    w->AudioButton()->click();
    EXPECT_EQ(fSounds, QStringList{fProgramFolder + QStringLiteral("Sound/call.wav")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioRequested; }));
    bob.RefuseAudioTransmite(QStringLiteral("10001"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !w->AudioMission() && !w->CallPanel()->isVisible(); }));
    // The conversation says why the panel went.
    EXPECT_TRUE(DisplayShows(w, QStringLiteral("对方拒绝了您的语音对话请求。")));

    // A refused video call says so too.
    fPeer = TPeerLog();
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->VideoButton()->isEnabled(); }));
    w->VideoButton()->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.VideoRequested; }));
    bob.RefuseVideoTransmite(QStringLiteral("10001"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !w->VideoMission(); }));
    EXPECT_TRUE(DisplayShows(w, QStringLiteral("对方拒绝了您的视频对话请求。")));

    // Accepted: bob's picture shows; bob hangs up and alice's window lets go of the call.
    fPeer = TPeerLog();
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->VideoButton()->isEnabled(); }));
    w->VideoButton()->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.VideoRequested; }));
    bob.AcceptVideoTransmite(QStringLiteral("10001"));
    EXPECT_TRUE(Shows(w->CallPanel()->ImgYourVideo, Qt::green));
    bob.StopVideoTransmite(QStringLiteral("10001"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !w->VideoMission() && !w->CallPanel()->isVisible(); }));
}

namespace {

// A machine without a microphone or a speaker: nothing opens.
class TNoSoundDevices : public TMediaDevices {
public:
    std::unique_ptr<IAudioSource> NewAudioSource(int) override { return nullptr; }
    std::unique_ptr<IAudioSink> NewAudioSink(int) override { return nullptr; }
    std::unique_ptr<IVideoSource> NewVideoSource(int) override { return nullptr; }
    bool HasCamera() const override { return false; }
};

}  // namespace

// Busy because a full-screen program runs: the request's window opens behind,
// flashes and sounds; busy by the user's own choice: it comes to the front.
TEST_F(MainCallTest, ACallWhileAutoBusyFlashesBehindAndWhileBusyByChoiceComesToTheFront)
{
    TQuorvixClient& bob = Bob();
    TQuorvixClient& a = *Alice().QuorvixClient;
    a.AutoStatePending = true;
    a.SendChangeState(2, QStringLiteral("忙碌"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.AutoStateActive && a.Myself()->State == 2; }));
    fSounds.clear();
    bob.SendAudioTransmiteRequest(QStringLiteral("10001"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) && WindowOf(kBob)->AudioMission(); }, 15000));
    TTalkingForm* w = WindowOf(kBob);
    EXPECT_TRUE(w->isMinimized());
    EXPECT_EQ(fAlerts.count(w), 1);
    EXPECT_EQ(fSounds.size(), 1);
    bob.CancelAudioTransmite(QStringLiteral("10001"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !w->AudioMission(); }));
    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) == nullptr; }));

    a.AutoStatePending = false;
    a.SendChangeState(2, QStringLiteral("忙碌"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !a.AutoStateActive; }));
    bob.SendAudioTransmiteRequest(QStringLiteral("10001"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) && WindowOf(kBob)->AudioMission(); }, 15000));
    w = WindowOf(kBob);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

// A call for a window that is open behind another window brings it to the
// front and asks the desktop to flash it.
TEST_F(MainCallTest, ACallForAWindowBehindOthersRaisesAndFlashesIt)
{
    TQuorvixClient& bob = Bob();
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    QWidget cover;
    cover.setGeometry(w->frameGeometry());
    cover.show();
    cover.raise();
    cover.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&cover));
    ASSERT_FALSE(w->isActiveWindow());
    fAlerts.clear();

    bob.SendVideoTransmiteRequest(QStringLiteral("10001"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->VideoMission() != nullptr; }, 15000));
    EXPECT_EQ(WindowOf(kBob), w);
    EXPECT_EQ(fAlerts.count(w), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    bob.CancelVideoTransmite(QStringLiteral("10001"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !w->VideoMission(); }));
}

// A voice call alone leaves the video area out, and without sound devices
// the hint line says what is missing.
TEST_F(MainCallTest, AVoiceCallWithoutSoundDevicesSaysSoAndShowsNoVideoArea)
{
    TQuorvixClient& bob = Bob();
    Alice().QuorvixClient->MediaDevices = std::make_shared<TNoSoundDevices>();
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    const int width = w->width();
    w->AudioButton()->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioRequested; }));
    TCallPanel* panel = w->CallPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->ImgYourVideo->isVisible());
    EXPECT_FALSE(panel->BtnFullWindow->isVisible());
    EXPECT_EQ(panel->width(), TCallPanel::VoiceWidth);
    EXPECT_EQ(w->width(), width);  // the narrow panel fits where the person panel was

    bob.AcceptAudioTransmite(QStringLiteral("10001"));
    // Once the voice link is up the hint line says what is missing.
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return panel->lblAVHint->isVisible() &&
               panel->lblAVHint->text() == QStringLiteral("没有找到麦克风和扬声器，双方都听不到声音。");
    }, 15000)) << qPrintable(panel->lblAVHint->text());

    // Video rests while the voice call runs: its button starts nothing and
    // the panel stays narrow; once the call is closed video is offered again.
    EXPECT_FALSE(w->VideoButton()->isEnabled());
    QTest::mouseClick(w->VideoButton(), Qt::LeftButton);
    EXPECT_FALSE(w->VideoMission());
    EXPECT_FALSE(panel->ImgYourVideo->isVisible());
    EXPECT_EQ(panel->width(), TCallPanel::VoiceWidth);
    QTest::mouseClick(panel->btnCloseAV, Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return !w->AudioMission() && w->VideoButton()->isEnabled(); }));
}

// Closing a window whose call runs asks first, without holding the program:
// Cancel keeps the call, OK ends it and the window.
TEST_F(MainCallTest, ClosingAWindowWithARunningCallAsksFirst)
{
    TQuorvixClient& bob = Bob();
    (void)bob;
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    w->AudioButton()->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioRequested; }));
    ASSERT_EQ(w->RunningTaskCount(), 1);

    auto question = [w]() -> QMessageBox* {
        for (QMessageBox* box : w->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    };
    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return question() != nullptr; }));
    EXPECT_EQ(question()->text(), QStringLiteral("当前窗口还有 1 个任务未结束，确定关闭吗？"));
    EXPECT_EQ(question()->windowTitle(), QStringLiteral("提示"));
    EXPECT_TRUE(w->isVisible());
    w->close();  // a second close while the question is open asks nothing more
    EXPECT_EQ(w->findChildren<QMessageBox*>().size(), 1);
    QTest::mouseClick(question()->button(QMessageBox::Cancel), Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return question() == nullptr; }));
    EXPECT_EQ(WindowOf(kBob), w);
    EXPECT_NE(w->AudioMission(), nullptr);

    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return question() != nullptr; }));
    QTest::mouseClick(question()->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) == nullptr; }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioCancelled; }));
}

// The voice-call road of the contact menu: a new window starts the call; an
// open one is only brought to the front.
TEST_F(MainCallTest, OpeningForAudioStartsACallOnlyInANewWindow)
{
    Bob();
    fSounds.clear();
    fWindows.OpenTalkingFormForAudio(kBob, true);
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioRequests == 1; }));
    TTalkingForm* w = WindowOf(kBob);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->AudioMission(), nullptr);
    EXPECT_EQ(w->CallPanel()->lblAVHint->text(), QStringLiteral("等待对方接受语音对话..."));
    fWindows.OpenTalkingFormForAudio(kBob, true);
    EXPECT_EQ(WindowOf(kBob), w);
    // No second call began: no second ring, no "finish the call first" box.
    EXPECT_EQ(fSounds.count(fProgramFolder + QStringLiteral("Sound/call.wav")), 1);
    EXPECT_TRUE(w->findChildren<QMessageBox*>().isEmpty());
}

// Inviting others while a call runs is refused with a box that says how many
// tasks are still running; no picker opens.
TEST_F(MainCallTest, InvitingWhileACallRunsIsRefusedWithABox)
{
    Bob();
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    w->AudioButton()->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioRequested; }));
    ASSERT_EQ(w->RunningTaskCount(), 1);

    w->InviteButton()->click();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        for (QMessageBox* b : w->findChildren<QMessageBox*>())
            if (b->isVisible())
                box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->text(), QStringLiteral("当前窗口还有 1 个未结束的任务！"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(OpenWindows<TAddUserForm>(), 0);
    box->close();
}
