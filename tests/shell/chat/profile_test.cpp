// The profile window opened from the messenger fills from the engine's
// answers: a stranger's record and a friend's new remark name.
#include "ChatFixture.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/profile/SeeInformationForm.h"
#include "ui/controls/QuorvixButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

namespace {

TSeeInformationForm* ProfileOf(const QString& login)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TSeeInformationForm*>(w); f && f->isVisible() && f->edLoginName->text() == login)
            return f;
    return nullptr;
}

}  // namespace

TEST_F(ChatTest, TheProfileWindowFillsFromTheEnginesAnswers)
{
    TAccountStore::Account stranger;
    stranger.Login = QStringLiteral("10009");
    stranger.DisplayName = QStringLiteral("Dora");
    fStore->AddAccount(stranger, QStringLiteral("pw"));
    Alice();

    // A stranger's record comes in answer to the window's request.
    fWindows.ShowUserInformation(QStringLiteral("10009"));
    TSeeInformationForm* s = ProfileOf(QStringLiteral("10009"));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(qxtest::WaitFor([&] { return s->edDisplayName->text() == QStringLiteral("Dora"); }))
        << qPrintable(s->edDisplayName->text());

    // A friend's remark name, once the server took it.
    fWindows.ShowUserInformation(QStringLiteral("10002"));
    TSeeInformationForm* f = ProfileOf(QStringLiteral("10002"));
    ASSERT_NE(f, nullptr);
    f->spbModiRemark->click();
    TMyInputBoxForm* box = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (box = Shown<TMyInputBoxForm>()) != nullptr; }, 3000));
    box->EditInput->setText(QStringLiteral(" 老B "));
    box->btOK->click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return f->edRemark->text() == QStringLiteral("老B"); }))
        << qPrintable(f->edRemark->text());
}
