// Roads the user takes from the main window's own wiring: a room started
// from a chat window, offline files asked for after the friend list and from
// the chat window, a page recommendation through the user picker, and the
// notice and picker windows following the main window's settings.
#include "ChatFixture.h"

#include "chat/dialogs/ContactDialogs.h"
#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "chat/dialogs/pickers/AddUserForm.h"
#include "chat/dialogs/pickers/SelUserForm.h"
#include "chat/display/ChatDisplay.h"
#include "chat/faces/FaceRules.h"
#include "chat/faces/SelFaceForm.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/AlertForm.h"
#include "chat/rooms/MeetingRooms.h"
#include "chat/rooms/MeetingRoomsForm.h"
#include "chat/rooms/RoomMessageBox.h"
#include "chat/talking/TalkingTiming.h"
#include "engine/core/QuorvixMessage.h"
#include "engine/model/ContactModel.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "suite/config/UserSettings.h"
#include "standin/handlers/ChunkService.h"
#include "standin/offline/OfflineFileServer.h"
#include "standin/store/OfflineFileStore.h"
#include "support/PageScript.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Login of a third account: the contact who is not ticked beforehand, the login typed into the
// by-name invite box, and a recommendation receiver.
const QString kCarol = QStringLiteral("10003");

template <class T>
T* TopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// One room invitation as a plain engine receives it: the room's code and the inviter's login, in
// arrival order.
struct TInvite {
    QString Code, Inviter;
};

}  // namespace

class RoadsTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        // Sets the delay TalkingTiming applies before room invitations to 20; the room tests below
        // wait for invitations within WaitFor's limit.
        TalkingTiming().RoomInviteDelay = 20;
        // Routes each room message box into fRoomBoxes, dropping the first argument, so the
        // by-name test can compare the texts shown.
        RoomMessageBoxHook() = [this](const QString&, const QString& text) { fRoomBoxes << text; };
    }
    void TearDown() override
    {
        // Cleared before the base teardown because the hook captures this; a box raised later
        // would otherwise write into a destroyed fixture.
        RoomMessageBoxHook() = nullptr;
        ChatTest::TearDown();
    }

    // Records the room invitations that reach a plain engine.
    static void CatchInvites(TQuorvixClient& c, std::vector<TInvite>& into)
    {
        // into is captured by reference, so the vector must outlive every call of the handler;
        // each test keeps it as a local for its whole body. The trailing bool is ignored.
        c.OnRoomInvite = [&into](QObject*, const QString& code, const QString& inviter, bool) {
            into.push_back({code, inviter});
        };
    }

    TAddUserForm* WaitPicker()
    {
        TAddUserForm* picker = nullptr;
        // On timeout this records a non-fatal failure and returns nullptr, which is why every
        // caller follows with ASSERT_NE.
        EXPECT_TRUE(qxtest::WaitFor([&] { return (picker = TopLevel<TAddUserForm>()) != nullptr; }));
        return picker;
    }

    // Texts of the room message boxes in the order they were raised; a fresh fixture per test
    // starts it empty.
    QStringList fRoomBoxes;
};

TEST_F(RoadsTest, RoomButtonOpensTheOwnRoomInvitesTheTickedContactAndTheRoomInvitesByName)
{
    Alice();
    std::vector<TInvite> bobInvites, carolInvites;
    CatchInvites(Engine(kBob), bobInvites);
    CatchInvites(Engine(kCarol), carolInvites);

    // Window() is cast, and a window that is not a TTalkingForm becomes nullptr, hence the
    // assertion.
    TTalkingForm* chat = qobject_cast<TTalkingForm*>(fWindows.OpenTalkingForm(kBob, true)->Window());
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->RoomButton()->isVisible());
    EXPECT_EQ(chat->RoomButton()->text(), QStringLiteral("语音聊天室"));
    chat->RoomButton()->click();
    // The picker comes with the window's contact ticked.
    TAddUserForm* picker = WaitPicker();
    ASSERT_NE(picker, nullptr);
    // Only the chat window's own contact is ticked, so carol must receive nothing from this start.
    EXPECT_EQ(picker->GetUserList(), QStringList{kBob});
    picker->btOK->click();

    TMeetingRooms* rooms = fWindows.MeetingRooms();
    ASSERT_TRUE(qxtest::WaitFor([&] { return rooms->MeetingRoomsWindow() && rooms->MeetingRoomsWindow()->Room(); }));
    TMeetingRoomsForm* room = rooms->MeetingRoomsWindow();
    // The room started by alice carries her login as its code, and the invitation below names it
    // the same way.
    EXPECT_EQ(room->Room()->RoomCode, kAlice);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !bobInvites.empty(); }));
    EXPECT_EQ(bobInvites.front().Code, kAlice);
    EXPECT_EQ(bobInvites.front().Inviter, kAlice);
    EXPECT_TRUE(carolInvites.empty());

    // Invite by name: an empty answer is refused, a login is invited.
    ASSERT_TRUE(room->btnInviteByName()->isVisible());
    room->btnInviteByName()->click();
    ASSERT_NE(room->InviteBox(), nullptr);
    // OK with nothing typed: the refusal text goes through the hook and no invitation is sent.
    room->InviteBox()->btOK->click();
    EXPECT_EQ(fRoomBoxes, QStringList{QStringLiteral("输入的邀请登录名不能为空")});
    // The box goes away even on refusal; waiting for that keeps the second click from finding the
    // old box.
    ASSERT_TRUE(qxtest::WaitFor([&] { return room->InviteBox() == nullptr; }));
    room->btnInviteByName()->click();
    ASSERT_NE(room->InviteBox(), nullptr);
    EXPECT_EQ(room->InviteBox()->windowTitle(), QStringLiteral("邀请提示"));
    QTest::keyClicks(room->InviteBox()->EditInput, kCarol);
    room->InviteBox()->btOK->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !carolInvites.empty(); }));
    EXPECT_EQ(carolInvites.front().Code, kAlice);
    // The by-name invitation reached carol only: bob still holds the single invitation from the
    // start.
    EXPECT_EQ(bobInvites.size(), 1u);
}

TEST_F(RoadsTest, TeamWindowsCarryTheRoomButtonAndMoreThanFiveAreRefused)
{
    Alice();
    std::vector<TInvite> bobInvites;
    CatchInvites(Engine(kBob), bobInvites);
    TTalkingForm* team = qobject_cast<TTalkingForm*>(fWindows.OpenTeamTalkingForm(kTeam, true)->Window());
    ASSERT_NE(team, nullptr);
    EXPECT_TRUE(team->RoomButton()->isVisible());
    // From a team window nobody is ticked beforehand.
    team->RoomButton()->click();
    TAddUserForm* picker = WaitPicker();
    ASSERT_NE(picker, nullptr);
    // Unlike a one-to-one window, the picker from a team window opens with nothing ticked.
    EXPECT_TRUE(picker->GetUserList().isEmpty());
    picker->btCancel->click();

    QStringList messages;
    team->OnMessage = [&](const QString&, const QString& text) { messages << text; };
    // Six logins: the start is refused with one message and no invitation is sent.
    team->StartRoomWith({kBob, kCarol, QStringLiteral("10004"), QStringLiteral("10005"), QStringLiteral("10006"),
                         QStringLiteral("10007")});
    EXPECT_EQ(messages, QStringList{QStringLiteral("群的成员人数不允许超过 6 人！")});
    // Refused means nothing left: a start with five goes through, and bob
    // hears of the room once.
    team->StartRoomWith({kBob, kCarol, QStringLiteral("10004"), QStringLiteral("10005"), QStringLiteral("10006")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return !bobInvites.empty(); }));
    // The own room opens on the server's answer, which may come after bob's invitation.
    EXPECT_TRUE(qxtest::WaitFor([&] { return fWindows.MeetingRooms()->MeetingRoomsWindow() != nullptr; }));
    // Bob was invited exactly once, so the refused start of six left nothing pending that the
    // start of five could also send.
    EXPECT_EQ(bobInvites.size(), 1u);
}

TEST_F(RoadsTest, RecommendedPageReachesTheFriendsChosenInThePicker)
{
    TMainForm& alice = Alice();
    TQuorvixClient& bob = Engine(kBob);
    TQuorvixClient& carol = Engine(kCarol);
    QStringList bobGot, carolGot;
    bob.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { bobGot << m->Text; };
    carol.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { carolGot << m->Text; };

    // Hands the main window a copy-data message carrying a page title and address; the picker
    // opening next is what the test waits on.
    alice.WMCopyData(9029, QStringLiteral("“页”：http://x/"));
    TAddUserForm* picker = WaitPicker();
    ASSERT_NE(picker, nullptr);
    picker->Preselect({kBob, kCarol});
    picker->btOK->click();
    // The text each friend must get, built from the title and address; each list holding exactly
    // this one entry also shows that nothing was sent twice.
    const QString text = QStringLiteral("3AAE-BD2EAlice给您推荐网页“页”：http://x/");
    // Waits up to 20000 for both receivers, longer than the default wait.
    EXPECT_TRUE(qxtest::WaitFor([&] { return !bobGot.isEmpty() && !carolGot.isEmpty(); }, 20000));
    EXPECT_EQ(bobGot, QStringList{text});
    EXPECT_EQ(carolGot, QStringList{text});

    // Cancelling the picker sends nothing.
    alice.WMCopyData(9029, QStringLiteral("“二”：http://y/"));
    picker = WaitPicker();
    ASSERT_NE(picker, nullptr);
    picker->btCancel->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return TopLevel<TAddUserForm>() == nullptr; }));
}

TEST_F(RoadsTest, ManagerAndPickerFollowTheShowGroupSettingAndKeepEveryFriend)
{
    TMainForm& alice = Alice();
    TNoticeWindows* notices = fWindows.NoticeWindows();
    auto topCaptions = [](QTreeWidget* tree) {
        QStringList captions;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            captions << tree->topLevelItem(i)->text(0);
        return captions;
    };
    auto childLogins = [](QTreeWidgetItem* node) {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    };

    // The tree view always shows the groups: the choice is the list view's.
    if (alice.UserConfig->Style.ShowTree)
        alice.actShowTree->trigger();
    ASSERT_FALSE(alice.UserConfig->Style.ShowTree);
    // Triggers the action only when the setting differs, so a call never flips a setting that
    // already matches; returns whether it now matches.
    auto showGroups = [&](bool on) {
        if (alice.UserConfig->Group.ShowGroup != on)
            alice.actShowGroup->trigger();
        return alice.UserConfig->Group.ShowGroup == on;
    };
    auto pickerTree = [&] {
        // Opens the picker through the window manager with a callback that ignores the choice; the
        // test only inspects the tree.
        fWindows.ChooseUsers([](const QStringList&) {});
        TAddUserForm* picker = WaitPicker();
        return picker ? picker : nullptr;
    };

    // Groups shown: the friends in their group, in the manager and the picker.
    ASSERT_TRUE(showGroups(true));
    TMessagesManagerForm* manager = notices->ShowMessagesManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(topCaptions(manager->tvSenders).value(0), QStringLiteral("我的好友"));
    EXPECT_EQ(childLogins(manager->tvSenders->topLevelItem(0)).size(), 2);
    manager->close();
    // Waits until the notice windows drop the closed manager, so the one opened after the setting
    // changes is a new window.
    ASSERT_TRUE(qxtest::WaitFor([&] { return notices->MessagesManager() == nullptr; }));
    TAddUserForm* picker = pickerTree();
    ASSERT_NE(picker, nullptr);
    QTreeWidget* users = picker->Picker()->tvUsers;
    ASSERT_EQ(users->topLevelItemCount(), 1);
    EXPECT_EQ(users->topLevelItem(0)->childCount(), 2);
    picker->btCancel->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return TopLevel<TAddUserForm>() == nullptr; }));

    // Groups hidden: the friends keep a folder of their own in the manager,
    // and the picker lists them without group nodes.
    ASSERT_TRUE(showGroups(false));
    manager = notices->ShowMessagesManager();
    ASSERT_NE(manager, nullptr);
    QTreeWidgetItem* friends = manager->tvSenders->topLevelItem(0);
    // With groups hidden the friends' folder is captioned TMainForm::LVFriends instead of a group
    // name, and still holds both friends.
    EXPECT_EQ(friends->text(0), TMainForm::LVFriends);
    EXPECT_EQ(childLogins(friends).size(), 2);
    EXPECT_TRUE(childLogins(friends).join(QLatin1Char(' ')).contains(kBob));
    picker = pickerTree();
    ASSERT_NE(picker, nullptr);
    users = picker->Picker()->tvUsers;
    // Two top-level entries, none with children: each friend stands on its own row, with no group
    // node above it.
    ASSERT_EQ(users->topLevelItemCount(), 2);
    for (int i = 0; i < users->topLevelItemCount(); ++i)
        EXPECT_EQ(users->topLevelItem(i)->childCount(), 0) << qPrintable(users->topLevelItem(i)->text(0));
    picker->btCancel->click();
}

TEST_F(RoadsTest, ToastSettingsOpenTheHintsPageAndNoToastWithoutAFriendList)
{
    TMainForm& alice = Alice();
    TNoticeWindows* notices = fWindows.NoticeWindows();
    const auto bob = alice.QuorvixClient->FindUser(kBob);
    ASSERT_TRUE(bob);
    auto* toast = qobject_cast<TOnlineOfflineAlertForm*>(notices->ShowOnlineOfflineAlert(bob));
    ASSERT_NE(toast, nullptr);
    // The toast's settings button opens the options window on page index 2.
    toast->spbSet->click();
    TOptionsForm* options = fWindows.ContactDialogs()->OptionsWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->CurrentPage(), 2);
    options->close();

    alice.actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !alice.IsLoggedIn(); }));
    // After logout, with no friend list, a notify alert is not created and the call returns
    // nullptr.
    EXPECT_EQ(notices->ShowNotifyAlert(QStringLiteral("群已解散")), nullptr);
}

// The offline-file server beside the messaging server.
class OfflineRoadTest : public RoadsTest {
protected:
    void SetUp() override
    {
        RoadsTest::SetUp();
        // Stops if the base setup failed fatally, since the members used below may then be unset.
        ASSERT_FALSE(HasFatalFailure());
        fOfflineStore = std::make_unique<TOfflineFileStore>();
        fOffline = std::make_unique<TOfflineFileServer>(fTemp.path() + QStringLiteral("/offline"), *fOfflineStore);
        // Port 0 asks for any free port.
        ASSERT_TRUE(fOffline->Listen(0));
        // The chunk service gets the messaging server, service and store plus a pointer to the
        // offline server, which must outlive it.
        fChunks = std::make_unique<TChunkService>(*fServer, *fService, *fStore, fOffline.get());
    }
    void TearDown() override
    {
        // The main form goes before the base teardown; the chunk service goes before the offline
        // server it points to.
        fForm.reset();
        RoadsTest::TearDown();
        fChunks.reset();
        fOffline.reset();
    }

    static QVariant Eval(TTalkingForm* f, const QString& script)
    {
        // Runs the script in the window's display and blocks until its completion callback
        // delivers the result.
        return qxtest::AwaitScript([f, script](const auto& done) { f->Display()->Evaluate(script, done); });
    }
    // The progress texts of the window's transfer blocks, in order.
    static QStringList PercentTexts(TTalkingForm* f)
    {
        // Splits the script's result into one entry per line and skips empty lines, so an empty
        // result gives an empty list.
        return Eval(f, qxtest::PercentTextsScript()).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool Click(TTalkingForm* f, const QString& prefix)
    {
        // Retries until the script reports a click on the last link with this prefix, so a link
        // the display has not drawn yet is retried rather than missed; false means WaitFor timed
        // out.
        return qxtest::WaitFor([&] { return Eval(f, qxtest::ClickLastLinkScript(prefix)).toBool(); });
    }

    std::unique_ptr<TOfflineFileStore> fOfflineStore;
    std::unique_ptr<TOfflineFileServer> fOffline;
    std::unique_ptr<TChunkService> fChunks;
};

TEST_F(OfflineRoadTest, FileLeftWhileOfflineIsOfferedAfterLoginAndComesBackWhenPutOff)
{
    // Carol leaves a file for alice, who is not logged in.
    TQuorvixClient& carol = Engine(kCarol);
    const QString source = fTemp.path() + QStringLiteral("/说明.txt");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 5000 bytes of 'x'; only the file's presence in the store matters below.
        f.write(QByteArray(5000, 'x'));
    }
    bool uploaded = false;
    const auto up = TLeaveFileTransmitter::Create(&carol.ServerConnection(), source, kAlice);
    up->OnCompleted = [&](TLeaveFileTransmitter*, int) { uploaded = true; };
    // Both are needed: the uploader's completion and the store holding exactly one file.
    ASSERT_TRUE(qxtest::WaitFor([&] { return uploaded && fOfflineStore->Count() == 1; }));

    // Her login asks for it: carol's window opens with the offer.
    Alice();
    TTalkingForm* chat = nullptr;
    // No call opens carol's window: the login alone brings it, within 20000.
    ASSERT_TRUE(qxtest::WaitFor([&] { return (chat = WindowOf(kCarol)) != nullptr; }, 20000));
    ASSERT_TRUE(DisplayShows(chat, QStringLiteral("要给您发送文件：")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return PercentTexts(chat) == QStringList{QStringLiteral("等待您的回应...")}; }));

    // Put off for later: the server keeps it, and the window's menu asks again.
    ASSERT_TRUE(Click(chat, QStringLiteral("LFDecline_")));
    // Declining ends the window's mission while the server's store keeps the file.
    ASSERT_TRUE(qxtest::WaitFor([&] { return chat->LeaveFileMissionCount() == 0; }));
    EXPECT_EQ(fOfflineStore->Count(), 1);
    ASSERT_NE(chat->ReceiveLeaveFilesAction(), nullptr);
    chat->ReceiveLeaveFilesAction()->trigger();
    // Asking again appends a second transfer block rather than replacing the first, so two texts
    // are shown, the last one waiting.
    ASSERT_TRUE(qxtest::WaitFor([&] { return PercentTexts(chat).size() == 2; }));
    EXPECT_EQ(PercentTexts(chat).last(), QStringLiteral("等待您的回应..."));
    EXPECT_EQ(chat->LeaveFileMissionCount(), 1);
}

TEST_F(RoadsTest, TheRoomsFacePickerIsMadeOnceAndOpensAtItsButton)
{
    Alice();
    TTalkingForm* chat = qobject_cast<TTalkingForm*>(fWindows.OpenTalkingForm(kBob, true)->Window());
    ASSERT_NE(chat, nullptr);
    chat->RoomButton()->click();
    TAddUserForm* users = WaitPicker();
    ASSERT_NE(users, nullptr);
    users->btOK->click();
    TMeetingRooms* rooms = fWindows.MeetingRooms();
    ASSERT_TRUE(qxtest::WaitFor([&] { return rooms->MeetingRoomsWindow() && rooms->MeetingRoomsWindow()->Room(); }));
    TMeetingRoomsForm* room = rooms->MeetingRoomsWindow();
    // Waits for exposure so mapToGlobal and the screen's available geometry describe the real
    // placement.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room));

    QToolButton* button = room->spbFace();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<TRoomFaceForm*> pickers = room->findChildren<TRoomFaceForm*>();
    // One click must create exactly one picker as a child of the room window.
    ASSERT_EQ(pickers.size(), 1);
    TRoomFaceForm* picker = pickers.front();
    ASSERT_TRUE(qxtest::WaitFor([&] { return picker->isVisible(); }));
    // Centred on the button, above it where there is room, else below it.
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect work = button->screen()->availableGeometry();
    EXPECT_EQ(picker->pos(), FaceRules::PickerPlace(at, picker->size(), work));
    // Left edge that centres the picker on the button; with the button at x 100 and width 40 and
    // the picker 200 wide, centre is 100 + 20 - 100 = 20.
    const int centre = at.left() + at.width() / 2 - picker->width() / 2;
    // Only when that centred place fits the work area must the picker's middle lie within one
    // pixel of the button's middle; halving odd widths can cost one pixel.
    if (centre > work.left() && centre + picker->width() < work.right())
        EXPECT_LE(std::abs(picker->x() + picker->width() / 2 - (at.left() + at.width() / 2)), 1);
    // Either wholly above the button, or starting on the first row below it, since QRect's
    // bottom() is its last row.
    EXPECT_TRUE(picker->geometry().bottom() < at.top() || picker->y() == at.bottom() + 1);

    // A face goes into the room's input and the picker goes; the next click brings the same one back.
    QTest::mouseClick(picker->imgFaces(), Qt::LeftButton, {}, FaceRules::CellBox(1).center());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !picker->isVisible(); }));
    EXPECT_EQ(room->RichEdInputer()->GetFaces().size(), 1u);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return picker->isVisible(); }));
    // Reopening reuses the first picker: still exactly one child of that type, and the same
    // object.
    EXPECT_EQ(room->findChildren<TRoomFaceForm*>(), QList<TRoomFaceForm*>{picker});
    picker->hide();
}
