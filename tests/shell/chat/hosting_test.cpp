// The real main window hosts the real chat windows: a chat opened from the
// main window reaches another logged-in client and back.
#include "ChatFixture.h"

#include "chat/faces/CustomFacesManagerForm.h"
#include "chat/faces/FaceRules.h"
#include "chat/faces/SelFaceForm.h"
#include "chat/talking/TalkingForms.h"
#include "engine/core/QuorvixMessage.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/model/QuorvixUser.h"
#include "standin/handlers/RelayService.h"
#include "suite/config/FacesConfig.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>

#include <QTest>

// Bob is a second engine logged in as 10002; the window opened from alice's main window must pass
// text both ways, typed in by key clicks and received through bob's `OnReceivedMessage` callback.
TEST_F(ChatTest, MainWindowOpensAChatWhoseMessagesReachTheOtherClientAndBack)
{
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    // The texts bob receives are gathered here by the callback and polled by the wait below.
    QStringList bobGot;
    bob.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { bobGot << m->Text; };
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));

    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fWindows.TalkingFormCount(), 1);
    EXPECT_TRUE(window->isVisible());
    // The display is waited for with a 30000 ms timeout before anything is typed into it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->IsDisplayLoaded(); }, 30000));
    // The window answers from the main window's settings and engine.
    EXPECT_EQ(window->Host()->Client(), Alice().QuorvixClient);
    EXPECT_EQ(window->Host()->HostWindow(), &Alice());

    // The text is typed key by key into the input box, and the Return key then sends it, as a user
    // would.
    QTest::keyClicks(window->RichEdInputer(), QStringLiteral("hi there"));
    QTest::keyClick(window->RichEdInputer(), Qt::Key_Return);
    ASSERT_TRUE(qxtest::WaitFor([&] { return bobGot.contains(QStringLiteral("hi there")); }));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("hi there")));

    // Bob sends to alice's login 10001; the message has to appear in the window that is already
    // open.
    Send(bob, QStringLiteral("10001"), QStringLiteral("hello alice"));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("hello alice")));
    // The message lands in an open window, so the test expects nothing left in the host's unread
    // list.
    EXPECT_TRUE(Host().Unread().Empty());

    // Logging out closes the window and the main window stays whole.
    Alice().ChatWindows().FreeAllTalkingForms();
    // The count is polled rather than read at once, so windows that close on a later turn of the
    // event loop still pass.
    EXPECT_TRUE(qxtest::WaitFor([&] { return fWindows.TalkingFormCount() == 0; }));
}

// No window is opened by hand here: bob looks alice up (`GetUser` with `true`) and sends a shake
// through the peer-to-peer box, and the window for bob has to open by itself.
TEST_F(ChatTest, NudgeOpensAndShakesTheWindowAndTypingNoticesReachIt)
{
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    const auto alice = bob.GetUser(QStringLiteral("10001"), true);
    alice->GetPtoPBox()->SendShakeWindow();
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(QStringLiteral("10002")) != nullptr; }));
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("Bob 给您 发送了一个闪屏震动。")));
    // A count of exactly one checks that the shake notice is written once and not twice.
    EXPECT_EQ(DisplayText(window).count(QStringLiteral("闪屏震动")), 1);

    // The typing notice goes the same peer-to-peer way and shows in the window's state label, not
    // in the display.
    alice->GetPtoPBox()->SendInputting(true);
    EXPECT_TRUE(qxtest::WaitFor([&] { return window->lblState()->text() == QStringLiteral("Bob 正在输入消息..."); }));
}

TEST_F(ChatTest, AMessageTheServerDropsShowsItsFailureMarkAndIsStoredOnce)
{
    TMainForm& alice = Alice();
    Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    // The relay is told to drop the traffic of this code, so the message typed below never gets
    // its answer.
    fChat->Relay().SetFault(0x3A, TRelayFault::Drop);
    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->IsDisplayLoaded(); }, 30000));
    QTest::keyClicks(window->RichEdInputer(), QStringLiteral("lost words"));
    QTest::keyClick(window->RichEdInputer(), Qt::Key_Return);
    // The failure mark appears only after the send has timed out, which the display wait has to
    // outlast.
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("(消息发送超时)")));
    ASSERT_TRUE(alice.History);
    // The history between 10001 and 10002 is read back; a total of one row means the failed
    // message was stored, and its failure did not add a second row.
    const auto rows = alice.History->GetMessagesPage(-1, QStringLiteral("10001"), QStringLiteral("10002"), 0, 0, 1, 100);
    EXPECT_EQ(rows.TotalCount, 1);
}

TEST_F(ChatTest, FaceButtonUsesTheMainWindowsPickerWhoseFacesFollowTheSavedList)
{
    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->IsDisplayLoaded(); }, 30000));
    TFacesConfig* faces = Host().FacesConfig();
    ASSERT_TRUE(faces);
    // More than one default face is needed, so that face index 1 exists to be picked.
    ASSERT_GT(faces->DefaultFaceCount, 1);

    QTest::mouseClick(window->FaceButton(), Qt::LeftButton);
    TSelFaceForm* picker = window->Host()->FacePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->parentWidget(), &Alice());  // one picker, kept by the main window
    ASSERT_TRUE(qxtest::WaitFor([&] { return picker->isVisible(); }));
    // The click lands at the centre of cell 1 as `FaceRules::CellBox` lays it out, so face index 1
    // is the one put into the input.
    QTest::mouseClick(picker->imgFaces(), Qt::LeftButton, {}, FaceRules::CellBox(1).center());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !picker->isVisible(); }));
    ASSERT_EQ(window->RichEdInputer()->GetFaces().size(), 1u);
    EXPECT_EQ(window->RichEdInputer()->GetFaces()[0].FaceIndex, 1);

    // A face saved into the user's list reaches the chat windows' list, and
    // the picker draws its page again.
    const std::size_t before = Host().Faces().Faces.size();
    const QString file = fTemp.path() + QStringLiteral("/new.gif");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file, "PNG"));
    faces->AddCustomFace(file, QStringLiteral("zz"), QStringLiteral("新"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The number of cells drawn so far is taken before the save; a larger number after the picker
    // reopens shows that it drew its page again.
    const int drawn = picker->CellsDrawn();
    faces->SaveFacesConfig();
    // The list is checked only after `SaveFacesConfig`, so the save is the step the chat windows'
    // list has to follow.
    ASSERT_EQ(Host().Faces().Faces.size(), before + 1);
    EXPECT_EQ(Host().Faces().Faces.back().ShortCut, QStringLiteral("zz"));
    QTest::mouseClick(window->FaceButton(), Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return picker->isVisible(); }));
    EXPECT_GT(picker->CellsDrawn(), drawn);
    EXPECT_EQ(window->Host()->FacePicker(), picker);

    // "管理自定义表情" opens the face manager, one at a time.
    auto managers = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TCustomFacesManagerForm*>(w) && w->isVisible();
        return n;
    };
    QTest::mouseClick(picker->spbFaceManager, Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return managers() == 1; }));
    // A second click while one manager is open must leave the count at one.
    picker->spbFaceManager->click();
    EXPECT_EQ(managers(), 1);
    picker->hide();
}
