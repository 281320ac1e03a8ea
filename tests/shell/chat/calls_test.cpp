// Voice and video calls between the main window's chat windows and another
// client, through the stand-in's call signalling.
#include "CallChatFixture.h"
#include "support/WindowCheck.h"

#include "chat/talking/CallMission.h"
#include "chat/talking/CallPanel.h"
#include "engine/protocol/CommandCodes.h"
#include "ui/controls/QuorvixMasterVolumeControl.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const QString kBob = QStringLiteral("10002");

// What the bare client hears of its calls with alice.
struct TPeerLog {
    bool VideoAnswered = false, VideoAccepted = false, VideoStopped = false, VideoCancelled = false;
    bool VideoRequested = false, AudioRequested = false, AudioConnected = false, AudioStopped = false;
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
        bob.OnGettedAudioTransmiteRequest = [this](QObject*, const QString&) { fPeer.AudioRequested = true; };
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
    Host().OpenTalkingForm(kBob);
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) != nullptr; }));
    TTalkingForm* w = WindowOf(kBob);

    // Voice: the ring plays through the main window's player; bob refuses and the panel closes.
    fSounds.clear();
    w->AudioButton()->click();
    EXPECT_EQ(fSounds, QStringList{fProgramFolder + QStringLiteral("Sound/call.wav")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return fPeer.AudioRequested; }));
    bob.RefuseAudioTransmite(QStringLiteral("10001"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !w->AudioMission() && !w->CallPanel()->isVisible(); }));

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
