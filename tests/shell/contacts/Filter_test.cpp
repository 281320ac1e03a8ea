// The filter box as the user types into it, the latest contacts, and what a
// logout leaves.
#include "ContactsFixture.h"

#include "chat/history/QuorvixDBHistory.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "suite/config/UserSettings.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QDateTime>
#include <QTest>
#include <algorithm>

namespace {
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}
}  // namespace

TEST_F(ContactPagesTest, TypingFindsByPinyinAndLettersAndEscapeRestoresTheHint)
{
    SetStyleTemplate("ShowTree", "false");
    Peer("10004");  // an online friend carries its signature ("zs fan")
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    const QString hint = QStringLiteral("查找联系人...");
    EXPECT_EQ(form.edFilterKeyword->text(), hint);
    form.edFilterKeyword->setFocus();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.edFilterKeyword->text().isEmpty(); }));
    QTest::keyClicks(form.edFilterKeyword, "zs");
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.FilterPassRunning(); }));
    EXPECT_TRUE(form.Searching);
    // 张三 by initials, 王五 by its signature; not 李四 or the blacklisted.
    EXPECT_EQ(Sorted(Logins(form.SearchListView)), (QStringList{"10002", "10004"}));
    TQuorvixNavGroups& groups = form.navForContacters->Groups();
    EXPECT_EQ(groups.Get(form.navForContacters->ActiveGroupIndex()), TMainForm::LVSearch);
    EXPECT_EQ(BarLabel(TMainForm::LVSearch), QStringLiteral("查找(1/2)"));
    EXPECT_FALSE(groups.Bar(groups.IndexOf(TMainForm::LVFriends))->BarVisible());

    // Upper case is the same keyword: no new pass; a longer one prunes.
    form.edFilterKeyword->setText("ZS");
    EXPECT_FALSE(form.FilterPassRunning());
    QTest::keyClicks(form.edFilterKeyword, " f");
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.FilterPassRunning(); }));
    EXPECT_EQ(Logins(form.SearchListView), QStringList{"10004"});

    QTest::keyClick(form.edFilterKeyword, Qt::Key_Escape);
    EXPECT_EQ(form.edFilterKeyword->text(), hint);
    EXPECT_EQ(form.edFilterKeyword->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(form.Searching);
    EXPECT_FALSE(groups.Bar(groups.IndexOf(TMainForm::LVSearch))->BarVisible());
    EXPECT_TRUE(groups.Bar(groups.IndexOf(TMainForm::LVFriends))->BarVisible());
    EXPECT_EQ(form.navForContacters->ActiveGroupIndex(), 0);
}

TEST_F(ContactPagesTest, KeysTypedDuringALongPassGiveTheResultsOfFinishedPasses)
{
    SetStyleTemplate("ShowTree", "false");
    const QString hanzi = QStringLiteral("张王李赵钱孙周吴郑冯陈褚卫蒋沈韩杨朱秦尤");
    fStore->BeginBatch();
    for (int i = 0; i < 10000; ++i) {
        TAccountStore::Account a;
        a.Login = QString::number(200000 + i);
        a.DisplayName = QString(hanzi[i % 20]) + hanzi[(i / 20) % 20] + QString::number(i % 7);
        fStore->AddAccount(a, "pw");
        fStore->AddFriend("10001", a.Login, "g1");
    }
    fStore->EndBatch();
    // Ten thousand friends to fetch and show: as long as each filter pass below.
    ASSERT_TRUE(LogInA(60000));
    TMainForm& form = *fForm;
    ASSERT_GE(form.QuorvixClient->Model().Friends.Count(), 10000);
    // Slices short enough that every key below lands inside a running pass.
    form.FilterSliceNs = 20'000;
    form.edFilterKeyword->setFocus();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.edFilterKeyword->text().isEmpty(); }));

    // One key at a time, each pass finished.
    QStringList finished;
    for (const char* key : {"z", "zw", "z", "zs", "zs4"}) {
        form.edFilterKeyword->setText(QString::fromLatin1(key));
        ASSERT_TRUE(qxtest::WaitFor([&] { return !form.FilterPassRunning(); }, 60000));
        finished << Sorted(Logins(form.SearchListView)).join(',');
    }
    // Back to an empty box, then the same keys with the passes cut short.
    form.edFilterKeyword->clear();
    form.SearchListView->Items().Clear();
    form.LastFilterKeyword.clear();
    QStringList hurried;
    for (const char* key : {"z", "zw", "z", "zs", "zs4"}) {
        form.edFilterKeyword->setText(QString::fromLatin1(key));
        QCoreApplication::processEvents();  // one slice of the pass, then the next key
        EXPECT_TRUE(form.FilterPassRunning());
    }
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.FilterPassRunning(); }, 60000));
    EXPECT_EQ(Sorted(Logins(form.SearchListView)).join(','), finished.last());
    EXPECT_GT(finished[1].count(',') , 0);
}

TEST_F(ContactPagesTest, LatestContactsNewestFirstAtMostTwentyWithoutTheOwnLogin)
{
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    ASSERT_TRUE(form.History && form.History->IsOpen());
    const double day0 = 46000.0;
    QStringList partners;
    for (int i = 0; i < 24; ++i)
        partners << QString::number(30000 + i);
    for (int i = 0; i < partners.size(); ++i)
        form.History->AddMessage(-1, "10001", partners[i], day0 + i, QString(), QStringLiteral("hi"));
    form.History->AddMessage(-1, "10001", "10001", day0 + 30, QString(), QStringLiteral("self"));
    LogOutA();
    ASSERT_TRUE(LogInA());
    // The store gives the latest 20 partners; the own login is one of them
    // and is left out.
    QStringList expected;
    for (int i = 23; i >= 5; --i)
        expected << partners[i];
    EXPECT_EQ(Logins(form.LatestListView), expected);
}

TEST_F(ContactPagesTest, ViewChoicesRestyleEveryPageAndSurviveARestart)
{
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    TMainForm* form = fForm.get();
    form->actShowSmallHeadImage->trigger();
    form->actShowAllName->trigger();
    EXPECT_TRUE(form->actShowSmallHeadImage->isChecked());
    EXPECT_FALSE(form->actShowMiddleHeadImage->isChecked());
    for (const auto& [caption, view] : form->ContactListViews) {
        EXPECT_EQ(view->Style(), lsSmallHeadImage) << caption.toStdString();
        EXPECT_EQ(view->CaptionStyle(), csDisplayNameAndLoginName) << caption.toStdString();
    }
    // Tree mode with a picture size set: every page goes small.
    form->actShowBigHeadImage->trigger();
    form->actShowTree->trigger();
    ASSERT_NE(Tree(), nullptr);
    EXPECT_EQ(Tree()->Style, lsSmallHeadImage);
    EXPECT_FALSE(form->actShowBigHeadImage->isVisible());

    fForm.reset();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty(); }));
    ASSERT_TRUE(LogInA());
    EXPECT_TRUE(fForm->UserConfig->Style.ShowTree);
    EXPECT_EQ(fForm->UserConfig->Style.LVCaptionStyle, 2);
    ASSERT_NE(Tree(), nullptr);
    EXPECT_EQ(Tree()->CaptionStyle(), csDisplayNameAndLoginName);
    EXPECT_TRUE(fForm->actShowAllName->isChecked());
}

TEST_F(ContactPagesTest, ALogoutLeavesNoViewItemOrGroupList)
{
    SetStyleTemplate("ShowTree", "false");
    ASSERT_TRUE(LogInA());
    TMainForm& form = *fForm;
    form.actShowGroup->trigger();
    form.edFilterKeyword->setFocus();
    QTest::keyClicks(form.edFilterKeyword, "zs");
    ASSERT_TRUE(qxtest::WaitFor([&] { return !form.FilterPassRunning(); }));
    LogOutA();
    EXPECT_FALSE(form.Searching);
    EXPECT_EQ(form.GroupMembers.Count(), 0);
    EXPECT_TRUE(form.ContactTreeViews.isEmpty());
    ASSERT_EQ(form.ContactListViews.size(), 2);
    for (const auto& [caption, view] : form.ContactListViews)
        EXPECT_EQ(view->Items().Count(), 0) << caption.toStdString();
    EXPECT_EQ(form.navForContacters->Groups().IndexOf("同事"), -1);
    EXPECT_EQ(form.navForContacters->Groups().Count(), 6);
}
