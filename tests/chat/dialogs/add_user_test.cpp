// The add-user dialog with its docked picker: group checks, preselected
// strangers, the chosen logins handed back.
#include "DialogFixture.h"

#include "chat/dialogs/pickers/AddUserForm.h"
#include "chat/dialogs/pickers/SelUserForm.h"

#include <QLabel>
#include <QTreeWidget>

TEST_F(DialogTest, AddUserDialogListsTheCheckedContactsAndHandsThemBack)
{
    fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("3"));
    fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("carol"), QStringLiteral("3"));
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    QStringList chosen{QStringLiteral("unset")};
    TAddUserForm* f = ChooseUsers(a, nullptr, [&](const QStringList& logins) { chosen = logins; });
    TSelUserForm* picker = f->Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->x(), f->x() + f->frameGeometry().width());

    // Preselecting every member of a group checks the group; a known stranger
    // goes under a strangers node at the end.
    picker->PreselectLogins({QStringLiteral("bob"), QStringLiteral(" carol "), QStringLiteral("dave"),
                             QStringLiteral("ALICE"), QString()});
    const int roots = picker->tvUsers->topLevelItemCount();
    ASSERT_GE(roots, 2);
    QTreeWidgetItem* strangers = picker->tvUsers->topLevelItem(roots - 1);
    EXPECT_EQ(strangers->text(0), QStringLiteral("陌生人"));
    ASSERT_EQ(strangers->childCount(), 1);
    EXPECT_EQ(strangers->child(0)->checkState(0), Qt::Checked);
    QTreeWidgetItem* classmates = nullptr;
    for (int i = 0; i < roots; ++i)
        if (picker->tvUsers->topLevelItem(i)->text(0) == QStringLiteral("同学"))
            classmates = picker->tvUsers->topLevelItem(i);
    ASSERT_NE(classmates, nullptr);
    EXPECT_EQ(classmates->checkState(0), Qt::Checked);

    // Unchecking the group takes its contacts off; the list follows.
    classmates->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(f->lblState->text(), QStringLiteral("选择了 1 个用户"));
    classmates->setCheckState(0, Qt::Checked);
    EXPECT_EQ(f->lblState->text(), QStringLiteral("选择了 3 个用户"));
    f->btOK->click();
    EXPECT_EQ(chosen, QStringList({QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave")}));
}
