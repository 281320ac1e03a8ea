// The group manager: adding, renaming and deleting groups through the
// server.
#include "DialogFixture.h"

#include "tests/support/ListWidgets.h"
#include "chat/dialogs/groups/GroupManagerForm.h"
#include "engine/model/Group.h"

#include <QListWidget>

using qxtest::Entries;

TEST_F(DialogTest, GroupManagerAddsRenamesAndDeletesThroughTheServer)
{
    TDialogMessenger& b = Messenger(QStringLiteral("bob"));
    TGroupManagerForm* f = ShowGroupManager(b);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("管理组"));
    EXPECT_EQ(Entries(f->ListBox), QStringList{QStringLiteral("同事")}) << "the default group is never listed";
    EXPECT_FALSE(f->btDel->isEnabled());

    // Taken names in any letter case, and the list captions, are refused locally.
    for (const QString& taken : {QStringLiteral("同事"), QStringLiteral("陌生人"), QStringLiteral("我的好友")}) {
        f->btAdd->click();
        ASSERT_TRUE(AnswerInputBox(taken));
        EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|组已存在")) << taken.toStdString();
    }
    // Each request reaches the server; the engine's groups count as taken. (The open
    // manager's list follows the confirmations through the main window: shell tests.)
    auto engineGroups = [&] {
        QStringList names;
        const auto& groups = b.Client().Model().Groups;
        for (int i = 0; i < groups.Count(); ++i)
            names << groups.At(i)->Name;
        return names;
    };
    auto reopen = [&] {
        f->close();
        EXPECT_TRUE(qxtest::WaitFor([&] { return GroupManagerWindow(b) == nullptr; }));
        f = ShowGroupManager(b);
    };
    f->btAdd->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("  Family  ")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return engineGroups().contains(QStringLiteral("Family")); }));
    f->btAdd->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("FAMILY")));
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|组已存在"));

    // Rename: the same name in another case sends nothing; a new one goes out.
    reopen();
    EXPECT_EQ(Entries(f->ListBox), QStringList({QStringLiteral("同事"), QStringLiteral("Family")}));
    ASSERT_TRUE(qxtest::Select(f->ListBox, QStringLiteral("Family")));
    f->btRename->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("family")));
    f->btRename->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("家人")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return engineGroups().contains(QStringLiteral("家人")); }));
    EXPECT_FALSE(engineGroups().contains(QStringLiteral("Family")));
    EXPECT_FALSE(engineGroups().contains(QStringLiteral("family")));

    // Delete after confirming.
    reopen();
    ASSERT_TRUE(qxtest::Select(f->ListBox, QStringLiteral("家人")));
    f->btDel->click();
    {
        ASSERT_TRUE(qxtest::WaitFor([] { return !Windows<QMessageBox>().empty(); }));
        QMessageBox* box = Windows<QMessageBox>().front();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("删除组确认"));
        box->button(QMessageBox::Ok)->click();
    }
    ASSERT_TRUE(qxtest::WaitFor([&] { return !engineGroups().contains(QStringLiteral("家人")); }));
    EXPECT_EQ(engineGroups(), QStringList({QStringLiteral("我的好友"), QStringLiteral("同事")}));

    // The create-group item with the manager closed: only the input box.
    f->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return GroupManagerWindow(b) == nullptr; }));
    StartAddGroup(b);
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("球友")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Client().Model().Groups.Count() == 3; }));
}
