// The main window's colour and skin reach the windows that are open: the chat
// window, a toast and the message manager follow a colour from the colour
// dialog and a skin from the skin menu.
#include "ChatFixture.h"

#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/AlertForm.h"
#include "support/WindowCheck.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QTest>

TEST_F(ChatTest, AColourAndASkinChosenInTheMainWindowReachTheOpenWindows)
{
    TMainForm& alice = Alice();
    Host().OpenTalkingForm(QStringLiteral("bob"));
    TTalkingForm* chat = WindowOf(QStringLiteral("bob"));
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(fWindows.ShowNotifyAlert(QStringLiteral("提醒")));
    ASSERT_FALSE(TAlertForm::Alerts().empty());
    TAlertForm* toast = TAlertForm::Alerts().back();
    TMessagesManagerForm* manager = fWindows.NoticeWindows()->ShowMessagesManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(qxtest::ColourLean(toast->grab().toImage()), QColor(Qt::red));
    // The chat windows as the user sees them: one-to-one and a team's.
    Host().OpenTeamTalkingForm(kTeam);
    TTalkingForm* team = TeamWindowOf(kTeam);
    ASSERT_NE(team, nullptr);
    for (QWidget* window : {static_cast<QWidget*>(chat), static_cast<QWidget*>(team)}) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QStringList unseen = qxtest::UnseenControls(window);
        EXPECT_TRUE(unseen.isEmpty()) << window->windowTitle().toStdString() << "\n"
                                      << unseen.join(QLatin1Char('\n')).toStdString();
    }

    // The user picks a red in the colour dialog.
    alice.miMoreColors->trigger();
    auto* dialog = qobject_cast<QColorDialog*>(alice.ColorDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(0xC0, 0x20, 0x20));
    dialog->accept();
    const TColor red = 0x2020C0;
    ASSERT_EQ(alice.UIMainColor, red);
    EXPECT_EQ(chat->WindowColor(), red);
    EXPECT_EQ(qxtest::ColourLean(toast->grab().toImage()), QColor(Qt::red));
    const QColor managerColour = ToQColor(manager->FormColor());
    EXPECT_GT(managerColour.red(), managerColour.blue());

    // The hidden skin menu of the colour menu: every open window takes the skin.
    emit alice.ppColors->aboutToShow();
    QAction* green = nullptr;
    for (QAction* item : alice.miSkins->actions())
        if (item->data().toString() == QStringLiteral("greenMainForm"))
            green = item;
    ASSERT_NE(green, nullptr);
    green->trigger();
    EXPECT_EQ(alice.SkinName(), QStringLiteral("greenMainForm"));
    EXPECT_EQ(chat->SkinName(), QStringLiteral("green"));
    EXPECT_EQ(manager->SkinName(), QStringLiteral("green"));
    EXPECT_EQ(chat->WindowColor(), red);  // the window keeps the main colour it follows
}
