// Two messengers in one process, each a full main window with its own engine,
// chat windows and user folder, making a video call through the stand-in.
#include "CallChatFixture.h"

#include "chat/talking/CallMission.h"
#include "chat/talking/CallPanel.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/settings/ClientSettings.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class TwoMainWindowsTest : public CallChatTest {
protected:
    void TearDown() override
    {
        fBobForm.reset();
        CallChatTest::TearDown();
    }

    // Bob's own main window on the same installation, logged in by typing.
    TMainForm& BobForm()
    {
        fBobForm = std::make_unique<TMainForm>(fProgramFolder, fBobWindows, TShellTiming(), fEngineTiming);
        TQuorvixClient& c = *fBobForm->QuorvixClient;
        c.SetMainListenPort(0);
        c.SetAutoConnect(false);
        fBobForm->ChatHost().PlaySoundFile = [](const QString&) {};
        fBobForm->show();
        // The installation remembers alice, who logged in first.
        fBobForm->edLoginName->clear();
        fBobForm->edPassword->clear();
        QTest::keyClicks(fBobForm->edLoginName, kBob);
        QTest::keyClicks(fBobForm->edPassword, QStringLiteral("pw"));
        QTest::keyClick(fBobForm->edPassword, Qt::Key_Return);
        EXPECT_TRUE(qxtest::WaitFor(
            [&] { return fBobForm->IsLoggedIn() && fBobForm->ChatHost().SettingsLoaded(); }, 20000))
            << "logged in " << fBobForm->IsLoggedIn() << ", name " << qPrintable(fBobForm->edLoginName->text())
            << ", panel: " << qPrintable(fBobForm->lblLoginState->text()) << ", boxes: " << qPrintable(Boxes());
        CloseListeners(c);
        return *fBobForm;
    }

    static QString Boxes()
    {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                texts << box->text();
        return texts.join(QLatin1Char('|'));
    }

    TTalkingForm* BobsWindowOf(const QString& login)
    {
        TTalkingWindow* w = fBobWindows.FindTalkingForm(login);
        return w ? qobject_cast<TTalkingForm*>(w->Window()) : nullptr;
    }

    TQXChatWindows fBobWindows;
    std::unique_ptr<TMainForm> fBobForm;
};

TEST_F(TwoMainWindowsTest, VideoCallRequestAcceptFramesBothWaysAndHangUp)
{
    TMainForm& alice = Alice();
    TMainForm& bob = BobForm();
    ASSERT_TRUE(bob.IsLoggedIn());
    EXPECT_NE(alice.QuorvixClient->Settings().Folders().GetUserFolder(),
              bob.QuorvixClient->Settings().Folders().GetUserFolder());
    fRig.GiveDevices(*alice.QuorvixClient, QColor(220, 0, 0));
    fRig.GiveDevices(*bob.QuorvixClient, QColor(0, 220, 0));
    ASSERT_TRUE(AliceSeesOnline(kBob));

    // Alice opens her chat with bob and clicks "视频".
    Host().OpenTalkingForm(kBob);
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) != nullptr; }));
    TTalkingForm* a = WindowOf(kBob);
    ASSERT_TRUE(qxtest::WaitFor([&] { return a->VideoButton()->isEnabled(); }));
    a->VideoButton()->click();
    ASSERT_TRUE(a->VideoMission());

    // Bob's main window opens his chat with alice, asking him.
    ASSERT_TRUE(qxtest::WaitFor([&] { return BobsWindowOf(kAlice) && BobsWindowOf(kAlice)->VideoMission(); }, 15000));
    TTalkingForm* b = BobsWindowOf(kAlice);
    ASSERT_TRUE(qxtest::WaitFor([&] { return b->CallPanel()->btnAcceptAV->isVisible(); }));
    EXPECT_EQ(b->CallPanel()->lblAVHint->text(), QStringLiteral("对方邀请与您视频对话..."));
    QTest::mouseClick(b->CallPanel()->btnAcceptAV, Qt::LeftButton);

    // Frames both ways: each sees the other's camera, and its own in the corner.
    EXPECT_TRUE(Shows(a->CallPanel()->ImgYourVideo, Qt::green));
    EXPECT_TRUE(Shows(b->CallPanel()->ImgYourVideo, Qt::red));
    EXPECT_TRUE(Shows(a->CallPanel()->ImgMyVideo, Qt::red));
    EXPECT_TRUE(Shows(b->CallPanel()->ImgMyVideo, Qt::green));
    EXPECT_TRUE(a->VideoMission() && a->VideoMission()->Connected);
    EXPECT_TRUE(b->VideoMission() && b->VideoMission()->Connected);

    // Bob hangs up: both windows let go of the call.
    b->StopVideoAction()->trigger();
    EXPECT_TRUE(qxtest::WaitFor([&] { return !b->VideoMission() && !b->CallPanel()->isVisible(); }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !a->VideoMission() && !a->CallPanel()->isVisible(); }));
    EXPECT_EQ(fRig.Calls->Relayed(QxCmd::VideoStopped), 1);
}
