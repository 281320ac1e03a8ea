// The profile window: one per login, the remark name sent to the server,
// "添加为好友" for strangers only.
#include "DialogFixture.h"

#include "chat/dialogs/profile/SeeInformationForm.h"
#include "chat/dialogs/requests/AddFriendForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

// Friendship is seeded in the store before either user logs in; bob then opens alice's profile and
// a stranger's, so both states of the add button are checked.
TEST_F(DialogTest, ProfileOfAFriendAndAStrangerAndTheRemarkReachesTheServer)
{
    fStore->AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));
    fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TDialogMessenger& b = Messenger(QStringLiteral("bob"));
    (void)a;

    TSeeInformationForm* f = ShowUserInformation(b, QStringLiteral("alice"));
    // The window lookup ignores case, so "ALICE" returns the window already open for "alice".
    EXPECT_EQ(ShowUserInformation(b, QStringLiteral("ALICE")), f) << "one window per login";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("用户资料"));
    EXPECT_EQ(f->edLoginName->text(), QStringLiteral("alice"));
    // The display name comes from the server after the window opens, so it is polled rather than
    // read at once.
    EXPECT_TRUE(qxtest::WaitFor([&] { return f->edDisplayName->text() == QStringLiteral("A"); }));
    EXPECT_EQ(f->edSex->text(), QStringLiteral("保密"));
    EXPECT_TRUE(f->btAddAsFirend->isHidden()) << "alice is a friend";
    EXPECT_FALSE(f->ImgHeadImage->pixmap().isNull()) << "the default head image";

    // Unchanged or only blanks added: nothing is sent.
    f->spbModiRemark->click();
    ASSERT_TRUE(AnswerInputBox(QStringLiteral("  ")));
    f->spbModiRemark->click();
    // Surrounding blanks are trimmed before sending, so the remark stored is "老A".
    ASSERT_TRUE(AnswerInputBox(QStringLiteral(" 老A ")));
    // Only the prefix is checked: the stored value holds the remark followed directly by "NONE"
    // and a newline, and whatever comes after is not compared.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fContacts->Remark(QStringLiteral("bob"), QStringLiteral("alice")).startsWith(QStringLiteral("老ANONE\n")); })) << fContacts->Remark(QStringLiteral("bob"), QStringLiteral("alice")).toStdString();
    EXPECT_TRUE(qxtest::WaitFor([&] { return f->edRemark->text() == QStringLiteral("老A"); })) << fContacts->Remark(QStringLiteral("bob"), QStringLiteral("alice")).toStdString() << "/" << f->edRemark->text().toStdString();

    // A stranger: "添加为好友" opens the add-friend window; windows cascade.
    TSeeInformationForm* s = ShowUserInformation(b, QStringLiteral("carol"));
    EXPECT_NE(s, f);
    // Each new profile window opens 20 pixels right of and below the previous one.
    EXPECT_EQ(s->pos(), f->pos() + QPoint(20, 20));
    EXPECT_FALSE(s->btAddAsFirend->isHidden());
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->edDisplayName->text() == QStringLiteral("C"); }))
        << "the information request fills the fields";
    s->btAddAsFirend->click();
    ASSERT_EQ(AddFriendFormList().size(), 1u);
    EXPECT_EQ(AddFriendFormList().front()->LoginName(), QStringLiteral("carol"));

    // Freeing bob's profile windows empties the shared list, so the two windows opened here leave
    // nothing behind.
    FreeAllSeeInformationForms(b);
    EXPECT_TRUE(SeeInformationFormList().empty());
}
