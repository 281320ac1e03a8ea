// Teams through the main window and the real windows: the create button on
// the teams bar and its wizard, a multi-person conversation started from a
// one-to-one window, and team windows following their team and its name cards.
#include "ChatFixture.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/pickers/AddUserForm.h"
#include "chat/dialogs/pickers/SelUserForm.h"
#include "chat/dialogs/teams/CreateTeamForm.h"
#include "engine/core/QuorvixTeamMessage.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/crypto/Md5.h"
#include "engine/settings/ClientSettings.h"
#include "standin/store/TeamStore.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListItems.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "shell/main/MainFormEvents.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

class TeamRoadTest : public ChatTest {
protected:
    // Ticks a contact in a user picker, as a click on its box does.
    static bool Tick(TSelUserForm* picker, const QString& login)
    {
        for (QTreeWidgetItemIterator it(picker->tvUsers); *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toInt() == 1 && (*it)->data(0, Qt::UserRole).toString() == login) {
                (*it)->setCheckState(0, Qt::Checked);
                return true;
            }
        return false;
    }

    // Logs alice in (she may make more teams than the one she has) and waits until her own profile is in.
    TMainForm& AliceWithProfile()
    {
        fStore->SetMemberType(QStringLiteral("10001"), QStringLiteral("3"));
        TMainForm& form = Alice();
        EXPECT_TRUE(qxtest::WaitFor([&] {
            const auto me = form.QuorvixClient->Myself();
            return me && !me->MemberType.isEmpty();
        }));
        return form;
    }

    // Chooses the logins in the open add-users dialog and confirms.
    static bool Choose(const QStringList& logins)
    {
        TAddUserForm* chooser = nullptr;
        if (!qxtest::WaitFor([&] { return (chooser = Shown<TAddUserForm>()) != nullptr; }))
            return false;
        for (const QString& login : logins)
            if (!Tick(chooser->Picker(), login))
                return false;
        if (chooser->GetUserList() != logins)
            return false;
        chooser->btOK->click();
        return true;
    }

    // Sends a text from a chat window as its user does.
    static void Type(TTalkingForm* window, const QString& text)
    {
        QTest::keyClicks(window->RichEdInputer(), text);
        QTest::keyClick(window->RichEdInputer(), Qt::Key_Return);
    }

    static std::function<void(QObject*, const std::shared_ptr<TQuorvixTeamMessage>&)> Into(QStringList& texts)
    {
        return [&texts](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) { texts << m->Text; };
    }
};

}  // namespace

TEST_F(TeamRoadTest, TheTeamsBarCreateButtonsWizardMakesATeamBothMembersSeeAndTalkIn)
{
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    QStringList bobGot;
    bob.OnReceivedTeamMessage = Into(bobGot);
    TMainForm& form = AliceWithProfile();
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));

    ASSERT_NE(form.spbCreateTeam, nullptr);
    EXPECT_EQ(form.spbCreateTeam->parentWidget(), form.spbFindTeam->parentWidget()) << "on the teams bar";
    form.spbCreateTeam->click();
    TCreateTeamForm* wizard = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (wizard = Shown<TCreateTeamForm>()) != nullptr; }));
    wizard->edTeamCaption->setText(QStringLiteral("读书会"));
    wizard->btNextOrOk->click();
    wizard->btNextOrOk->click();
    ASSERT_EQ(wizard->PageControl->currentIndex(), int(TCreateTeamForm::PageMembers));
    ASSERT_TRUE(Tick(wizard->Picker(), QStringLiteral("10002")));
    ASSERT_EQ(wizard->lvTeamMembers->topLevelItemCount(), 2);
    wizard->btNextOrOk->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return wizard->lblResult->text() == QStringLiteral("已成功创建群：读书会"); }));

    // Both see it: alice on her teams page, bob in his engine.
    int teamId = 0;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        for (int i = 0; i < form.TeamListView->Items().Count(); ++i)
            if (const auto t = form.QuorvixClient->FindTeam(form.TeamListView->Items().Get(i).toInt());
                t && t->Caption == QStringLiteral("读书会"))
                teamId = t->TeamID;
        return teamId != 0 && bob.FindTeam(teamId);
    }));

    // A message to all from the team's window.
    TTalkingWindow* opened = fWindows.OpenTeamTalkingForm(teamId, true);
    ASSERT_NE(opened, nullptr);
    TTalkingForm* window = TeamWindowOf(teamId);
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->IsDisplayLoaded(); }, 30000));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("读书会 - 群对话"));
    Type(window, QStringLiteral("hello all"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return bobGot.contains(QStringLiteral("hello all")); }));
}

TEST_F(TeamRoadTest, AConversationStartedFromAChatTurnsItIntoAWorkingTeamWindowEvenBesideTheWizard)
{
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    TQuorvixClient& carol = Engine(QStringLiteral("10003"));
    QStringList bobGot, carolGot;
    bob.OnReceivedTeamMessage = Into(bobGot);
    carol.OnReceivedTeamMessage = Into(carolGot);
    TMainForm& form = AliceWithProfile();
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10003")));
    // The create-team wizard is open meanwhile: it must not take the conversation's answer.
    form.Events()->actCreateTeam->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return Shown<TCreateTeamForm>() != nullptr; }));

    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->IsDisplayLoaded(); }, 30000));
    window->InviteButton()->click();
    ASSERT_TRUE(Choose({QStringLiteral("10003")}));

    ASSERT_TRUE(qxtest::WaitFor([&] { return window->TeamMode(); }));
    const int teamId = window->TeamID();
    EXPECT_EQ(fWindows.FindTeamTalkingForm(teamId)->Window(), window);
    // Once the team's information is in, the window shows all three and works.
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->MemberList() && window->MemberList()->Items().Count() == 3; }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("多人对话"));
    EXPECT_TRUE(window->ClientArea()->isEnabled());
    EXPECT_FALSE(window->lblHint()->text().contains(QStringLiteral("不再是"))) << qPrintable(window->lblHint()->text());

    // Carol speaks, alice answers from the same window, both others get it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return carol.FindTeam(teamId) != nullptr; }));
    carol.SendTeamMessage(teamId, QStringLiteral("\"宋体\", 9, [], [clBlack]"), QStringLiteral("我也来了"));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("我也来了")));
    Type(window, QStringLiteral("welcome"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return bobGot.contains(QStringLiteral("welcome")) && carolGot.contains(QStringLiteral("welcome")); }));

    // With the wizard gone, the next conversation still gets its answer.
    Shown<TCreateTeamForm>()->close();
    Host().OpenTalkingForm(QStringLiteral("10003"));
    TTalkingForm* second = WindowOf(QStringLiteral("10003"));
    ASSERT_NE(second, nullptr);
    second->InviteButton()->click();
    ASSERT_TRUE(Choose({QStringLiteral("10002")}));
    EXPECT_TRUE(qxtest::WaitFor([&] { return second->TeamMode() && second->TeamID() != teamId; }));
}

TEST_F(TeamRoadTest, AnOpenTeamWindowFollowsItsMembersAndIsDisabledWhenTheTeamGoes)
{
    TMainForm& form = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.QuorvixClient->FindTeam(kTeam) != nullptr; }));
    fWindows.OpenTeamTalkingForm(kTeam, true);
    TTalkingForm* window = TeamWindowOf(kTeam);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->MemberList() && window->MemberList()->Items().Count() == 3; }));

    // Bob leaves: his item goes from alice's window.
    ASSERT_TRUE(qxtest::WaitFor([&] { return bob.FindTeam(kTeam) != nullptr; }));
    bob.QuitTeam(kTeam);
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return window->MemberList()->Items().Count() == 2 &&
               window->MemberList()->Items().Find(QStringLiteral("10002")) == nullptr;
    }));

    // The team is disbanded: the window stays, says why and takes no input.
    form.QuorvixClient->DisbandTeam(kTeam);
    EXPECT_TRUE(qxtest::WaitFor([&] { return !window->ClientArea()->isEnabled(); }));
    EXPECT_TRUE(window->lblHint()->text().contains(QStringLiteral("的成员，不支持发送和接收任何消息！")))
        << qPrintable(window->lblHint()->text());
}

TEST_F(TeamRoadTest, NameCardsChangedByTheUserOrAnotherMemberShowInTheOpenTeamWindow)
{
    Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return bob.FindTeam(kTeam) != nullptr; }));
    fWindows.OpenTeamTalkingForm(kTeam, true);
    TTalkingForm* window = TeamWindowOf(kTeam);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->MemberList() && window->MemberList()->Items().Count() == 3; }));
    auto shownName = [&](const QString& login) {
        TQuorvixContacterListItem* item = window->MemberList()->Items().Find(login);
        return item ? item->DisplayName() : QString();
    };

    // The user's own card through the window's input box.
    window->ModifyOwnNameCard();
    TMyInputBoxForm* box = Shown<TMyInputBoxForm>();
    ASSERT_NE(box, nullptr);
    box->EditInput->insert(QStringLiteral("大A"));
    QTest::mouseClick(box->btOK, Qt::LeftButton);
    EXPECT_TRUE(qxtest::WaitFor([&] { return shownName(QStringLiteral("10001")) == QStringLiteral("大A"); }))
        << qPrintable(shownName(QStringLiteral("10001")));

    // Another member's card.
    bob.ModifyRemarkTeamName(kTeam, QStringLiteral("10002"), QStringLiteral("大B"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return shownName(QStringLiteral("10002")) == QStringLiteral("大B"); }))
        << qPrintable(shownName(QStringLiteral("10002")));
}

TEST_F(TeamRoadTest, AWindowOfATeamThePageDoesNotListIsDisabledWhenTheTeamGoes)
{
    TMainForm& form = Alice();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.QuorvixClient->FindTeam(kTeam) != nullptr; }));
    fWindows.OpenTeamTalkingForm(kTeam, true);
    TTalkingForm* window = TeamWindowOf(kTeam);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->MemberList() && window->MemberList()->Items().Count() == 3; }));
    // The teams page lost the team's item (as when its information never reached the page).
    TQuorvixContacterListItems& items = form.TeamListView->Items();
    ASSERT_GE(items.IndexOf(QString::number(kTeam)), 0);
    items.Delete(items.IndexOf(QString::number(kTeam)));

    form.QuorvixClient->DisbandTeam(kTeam);
    EXPECT_TRUE(qxtest::WaitFor([&] { return !window->ClientArea()->isEnabled(); }));
    EXPECT_TRUE(window->lblHint()->text().contains(QStringLiteral("的成员，不支持发送和接收任何消息！")))
        << qPrintable(window->lblHint()->text());
}

// A member who is no manager invites into a lasting team unless the team
// keeps its members to its managers; then the window says so and the server
// keeps the list. Members show as contacts do, with their own head pictures.
TEST_F(TeamRoadTest, AMemberInvitesUnlessTheTeamKeepsItsMembersToItsManagers)
{
    const int team = kTeam + 1;
    TAccountStore::Team t;
    t.ID = team;
    t.Caption = QStringLiteral("读书会");
    t.Creator = QStringLiteral("10002");
    t.Managers = {QStringLiteral("10002")};
    t.Members = {QStringLiteral("10002"), QStringLiteral("10001")};
    fStore->AddTeam(t);
    TTeamStore rules(*fStore);
    // Bob's head picture, already in alice's cache as a finished download leaves it.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");

    TMainForm& form = Alice();
    TQuorvixClient& c = *form.QuorvixClient;
    const QString heads = c.Settings().Folders().GetHeadImagesFolder();
    QDir().mkpath(heads);
    QFile head(heads + Md5Hex(png) + QStringLiteral(".JPG"));
    ASSERT_TRUE(head.open(QIODevice::WriteOnly));
    head.write(png);
    head.close();
    fContactService->SetHeadImage(QStringLiteral("10002"), png, 0);
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.FindTeam(team) && c.FindTeam(team)->MemberCount() == 2; }));
    ASSERT_FALSE(c.FindTeam(team)->IsManager(QStringLiteral("10001")));
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto bob = c.FindUser(QStringLiteral("10002"));
        return bob && !bob->HeadImageHashValue.isEmpty();
    }));

    Host().OpenTeamTalkingForm(team);
    TTalkingForm* window = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (window = TeamWindowOf(team)) != nullptr; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->IsDisplayLoaded(); }, 30000));
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->MemberList() && window->MemberList()->Items().Count() == 2; }));
    // Bob's item carries his own picture, as his item in the main window does.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        window->RefreshTeamMembers();
        TQuorvixContacterListItem* bob = window->MemberList()->Items().Find(QStringLiteral("10002"));
        return bob && !bob->HeadImagePicture.isNull() && bob->HeadImagePicture.pixelColor(4, 4) == QColor(Qt::red);
    }));

    // The team keeps its members to its managers: refused, nothing sent.
    rules.SetMembersNeedManager(team, true);
    c.RequestTeamInfo(team);
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.FindTeam(team)->MembersNeedManager; }));
    window->TeamInviteButton()->click();
    ASSERT_TRUE(Choose({QStringLiteral("10003")}));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("您没有添加成员的权限！")));
    EXPECT_FALSE(fStore->FindTeam(team)->Members.contains(QStringLiteral("10003")));

    // Without the rule the member's invitation goes through.
    rules.SetMembersNeedManager(team, false);
    c.RequestTeamInfo(team);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !c.FindTeam(team)->MembersNeedManager; }));
    window->TeamInviteButton()->click();
    ASSERT_TRUE(Choose({QStringLiteral("10003")}));
    EXPECT_TRUE(qxtest::WaitFor([&] { return c.FindTeam(team)->IsMember(QStringLiteral("10003")); }));
    EXPECT_TRUE(fStore->FindTeam(team)->Members.contains(QStringLiteral("10003")));
}
