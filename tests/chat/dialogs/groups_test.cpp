// The group manager: adding, renaming and deleting groups through the
// server, and confirmations tied to the group they name.
#include "DialogFixture.h"

#include "chat/dialogs/groups/GroupManagerForm.h"
#include "engine/model/Group.h"

#include <QListWidget>

namespace {

QStringList Entries(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

void Select(QListWidget* list, const QString& name)
{
    const auto items = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    list->setCurrentItem(items.front());
}

}  // namespace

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
    f->btAdd->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("  Family  ")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Entries(f->ListBox).contains(QStringLiteral("Family")); }));
    f->btAdd->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("FAMILY")));
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|组已存在"));

    // Rename: the same name in another case sends nothing; a new one goes out.
    Select(f->ListBox, QStringLiteral("Family"));
    f->btRename->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("family")));
    f->btRename->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("家人")));
    // The user moves the selection before the confirmation arrives: the
    // confirmed group still gets the name, not the selected one.
    Select(f->ListBox, QStringLiteral("同事"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Entries(f->ListBox).contains(QStringLiteral("家人")); }));
    EXPECT_EQ(Entries(f->ListBox), QStringList({QStringLiteral("同事"), QStringLiteral("家人")}));
    EXPECT_FALSE(Entries(f->ListBox).contains(QStringLiteral("Family")));

    // Delete after confirming; the selection moves away before the answer.
    Select(f->ListBox, QStringLiteral("家人"));
    f->btDel->click();
    {
        ASSERT_TRUE(qxtest::WaitFor([] { return !Windows<QMessageBox>().empty(); }));
        QMessageBox* box = Windows<QMessageBox>().front();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("删除组确认"));
        box->button(QMessageBox::Ok)->click();
    }
    Select(f->ListBox, QStringLiteral("同事"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Entries(f->ListBox) == QStringList{QStringLiteral("同事")}; }));

    QStringList names;
    const auto& groups = b.Client().Model().Groups;
    for (int i = 0; i < groups.Count(); ++i)
        names << groups.At(i)->Name;
    EXPECT_EQ(names, QStringList({QStringLiteral("我的好友"), QStringLiteral("同事")}));

    // The create-group item with the manager closed: only the input box.
    f->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return GroupManagerWindow(b) == nullptr; }));
    StartAddGroup(b);
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("球友")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Client().Model().Groups.Count() == 3; }));
}
