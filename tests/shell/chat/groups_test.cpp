// The group manager opened from the messenger: its list follows the server's
// confirmations, each applied to the group it names.
#include "ChatFixture.h"

#include "tests/support/ListWidgets.h"
#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/groups/GroupManagerForm.h"
#include "ui/controls/QuorvixButton.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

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
