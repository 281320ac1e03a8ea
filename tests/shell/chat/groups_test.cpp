// The group manager opened from the messenger: its list follows the server's
// confirmations, each applied to the group it names.
#include "ChatFixture.h"

#include "tests/support/ListWidgets.h"
#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/groups/GroupManagerForm.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixNoScrollBarTreeView.h"
#include "ui/controls/QuorvixButton.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using qxtest::Entries;

TEST_F(ChatTest, TheGroupManagerFollowsEachConfirmationForTheGroupItNames)
{
    Alice();
    fWindows.ShowGroupManager();
    TGroupManagerForm* f = Shown<TGroupManagerForm>();
    ASSERT_NE(f, nullptr);
    auto answer = [](const QString& text) {
        TMyInputBoxForm* box = nullptr;
        if (!qxtest::WaitFor([&] { return (box = Shown<TMyInputBoxForm>()) != nullptr; }, 3000))
            return false;
        box->EditInput->setText(text);
        box->btOK->click();
        return true;
    };
    for (const QString& name : {QStringLiteral("同学"), QStringLiteral("Family")}) {
        f->btAdd->click();
        ASSERT_TRUE(answer(name));
        ASSERT_TRUE(qxtest::WaitFor([&] { return Entries(f->ListBox).contains(name); })) << qPrintable(name);
    }

    // The user moves the selection before the rename is confirmed: the renamed group takes the name.
    ASSERT_TRUE(qxtest::Select(f->ListBox, QStringLiteral("Family")));
    f->btRename->click();
    ASSERT_TRUE(answer(QStringLiteral("家人")));
    ASSERT_TRUE(qxtest::Select(f->ListBox, QStringLiteral("同学")));
    EXPECT_TRUE(qxtest::WaitFor([&] { return Entries(f->ListBox) == QStringList({QStringLiteral("同学"), QStringLiteral("家人")}); }))
        << qPrintable(Entries(f->ListBox).join(QLatin1Char(',')));

    // Deleted after the question; the selection moves away before the answer.
    ASSERT_TRUE(qxtest::Select(f->ListBox, QStringLiteral("家人")));
    f->btDel->click();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (box = Shown<QMessageBox>()) != nullptr; }, 3000));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("删除组确认"));
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(qxtest::Select(f->ListBox, QStringLiteral("同学")));
    EXPECT_TRUE(qxtest::WaitFor([&] { return Entries(f->ListBox) == QStringList{QStringLiteral("同学")}; }))
        << qPrintable(Entries(f->ListBox).join(QLatin1Char(',')));
}

// A group the user opened in the contact tree is open again at the next login.
TEST_F(ChatTest, AGroupLeftOpenInTheTreeIsOpenAtTheNextLogin)
{
    TMainForm& alice = Alice();
    auto branchNode = [&](const QString& id) -> TQuorvixTreeNode* {
        TQuorvixContacterTreeView* tree = alice.MyContactersTree();
        if (!tree)
            return nullptr;
        for (const auto& b : tree->Branchs())
            if (b->BranchID == id)
                return b->Node;
        return nullptr;
    };
    // Out and in again, as the user does; true once the tree holds the group again.
    auto logInAgain = [&] {
        alice.actLogoutExecute();
        if (!qxtest::WaitFor([&] { return !alice.IsLoggedIn(); }))
            return false;
        alice.edPassword->setText(QStringLiteral("pw"));
        QTest::keyClick(alice.edPassword, Qt::Key_Return);
        return qxtest::WaitFor([&] { return alice.IsLoggedIn() && alice.ChatHost().SettingsLoaded(); }, 20000) &&
               qxtest::WaitFor([&] { return branchNode(QStringLiteral("1")) != nullptr; });
    };
    ASSERT_TRUE(qxtest::WaitFor([&] { return branchNode(QStringLiteral("1")) != nullptr; }));
    TQuorvixContacterTreeView* tree = alice.MyContactersTree();
    TQuorvixTreeNode* group = branchNode(QStringLiteral("1"));
    tree->SetExpanded(group, false);
    const QPoint row = tree->Tree()->NodeRect(group).center() + QPoint(20, 0);
    QTest::mouseDClick(tree->Tree(), Qt::LeftButton, Qt::NoModifier, row);
    ASSERT_TRUE(group->Expanded);

    ASSERT_TRUE(logInAgain());
    EXPECT_TRUE(qxtest::WaitFor([&] { return branchNode(QStringLiteral("1"))->Expanded; }));

    // Closed again, it stays closed.
    group = branchNode(QStringLiteral("1"));
    QTest::mouseDClick(alice.MyContactersTree()->Tree(), Qt::LeftButton, Qt::NoModifier,
                       alice.MyContactersTree()->Tree()->NodeRect(group).center() + QPoint(20, 0));
    ASSERT_FALSE(group->Expanded);
    ASSERT_TRUE(logInAgain());
    EXPECT_FALSE(branchNode(QStringLiteral("1"))->Expanded);
}
