// The team chat window and the teams page of the real main window: blocking
// a team's messages from its window lasts as the teams menu's block does,
// and the teams page answers a right click with the teams menu alone.
#include "ChatFixture.h"

#include "engine/model/QuorvixTeam.h"
#include "engine/settings/ClientSettings.h"
#include "shell/events/TeamConfig.h"
#include "shell/main/MainFormEvents.h"
#include "ui/contacts/QuorvixContacterListView.h"

#include <QMenu>
#include <QToolButton>

TEST_F(ChatTest, BlockingATeamFromItsWindowIsSavedAsFromTheTeamsMenu)
{
    TMainForm& alice = Alice();
    const QString file = TeamConfig::FileName(alice.QuorvixClient->Settings().Folders().GetUserFolder());
    Host().OpenTeamTalkingForm(kTeam);
    ASSERT_TRUE(qxtest::WaitFor([&] { return TeamWindowOf(kTeam) != nullptr; }));
    TTalkingForm* w = TeamWindowOf(kTeam);
    ASSERT_NE(w->BlockButton(), nullptr);
    for (const bool blocked : {true, false}) {
        w->BlockButton()->click();
        bool stopped = !blocked;
        EXPECT_TRUE(TeamConfig::ReadTeamStopped(file, kTeam, stopped));
        EXPECT_EQ(stopped, blocked);
        EXPECT_EQ(alice.Events()->IsTeamStopped(kTeam), blocked);
        EXPECT_EQ(w->BlockButton()->text(), blocked ? QStringLiteral("取消屏蔽群消息") : QStringLiteral("屏蔽群消息"));
    }
}

TEST_F(ChatTest, TheTeamsPageAnswersARightClickWithTheTeamsMenuOnly)
{
    TMainForm& alice = Alice();
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.TeamListView->Items().Find(QString::number(kTeam)) != nullptr; }));
    emit alice.TeamListView->customContextMenuRequested(QPoint(4, 4));
    EXPECT_TRUE(qxtest::WaitFor([&] { return alice.Events()->ppTeamListView->isVisible(); }));
    EXPECT_FALSE(alice.ppUserItemRightMenu->isVisible());
    EXPECT_FALSE(alice.ppManegerContact->isVisible());
    alice.Events()->ppTeamListView->hide();
}
