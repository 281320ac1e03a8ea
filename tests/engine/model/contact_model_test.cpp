/*
 * Checks TKeyedList, a keyed list looked up without regard to letter case, and TContactModel,
 * which sorts contacts into Friends, Strangers, OtherUsers and Blacklist and resolves a login
 * through GetUser. GetUser with true adds an unknown login to Strangers and rewrites the strangers
 * XML file; with false it adds it to OtherUsers only. A friend is chosen over a stranger or a
 * blocked entry, and a stale stranger entry is dropped and reported through OnRemovedUser. The
 * fixture records each removal and whether the cache file still existed during it, and
 * StrangersInFile reads the strangers file back. Further tests cover show names, head image files
 * and what ClearSession keeps.
 */
#include "engine/crypto/Md5.h"
#include "engine/model/ContactModel.h"
#include "engine/model/KeyedList.h"
#include "engine/settings/ProgramFolderFixture.h"
#include "platform/AnsiText.h"
#include "platform/XmlFile.h"

#include <QDomDocument>

TEST(KeyedListTest, LooksUpWithoutRegardToCaseAndReplacesOnAdd)
{
    TKeyedList<int> list;
    list.Add(QStringLiteral("Alice"), std::make_shared<int>(1));
    list.Add(QStringLiteral("bob"), std::make_shared<int>(2));
    // Find and IndexOf ignore letter case, and a missing key gives nullptr.
    EXPECT_EQ(*list.Find(QStringLiteral("ALICE")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("BOB")), 1);
    EXPECT_EQ(list.Find(QStringLiteral("carol")), nullptr);

    // Adding under a present key drops that entry and appends the new one.
    const auto old = list.Find(QStringLiteral("alice"));
    // The entry keyed Alice is dropped and the new one appended under the spelling given now, so
    // the order becomes bob then aLICE.
    list.Add(QStringLiteral("aLICE"), std::make_shared<int>(3));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.KeyAt(0), QStringLiteral("bob"));
    EXPECT_EQ(list.KeyAt(1), QStringLiteral("aLICE"));
    EXPECT_EQ(*list.At(1), 3);
    EXPECT_EQ(*old, 1);  // a holder of the dropped record still has it

    // Remove returns the record it removed, and nullptr once the key is gone.
    EXPECT_EQ(*list.Remove(QStringLiteral("BOB")), 2);
    EXPECT_EQ(list.Remove(QStringLiteral("bob")), nullptr);
    EXPECT_EQ(list.Keys(), QStringList{QStringLiteral("aLICE")});

    // The oldest entries go in one step, from the lookup too; more than
    // there are empties the list.
    for (const char* key : {"b", "C", "d"})
        list.Add(QString::fromLatin1(key), std::make_shared<int>(0));
    // The list is aLICE, b, C, d. Dropping the first 2 leaves C and d, and neither removed key is
    // found any more.
    list.DeleteFirst(2);
    EXPECT_EQ(list.Keys(), (QStringList{QStringLiteral("C"), QStringLiteral("d")}));
    EXPECT_FALSE(list.Contains(QStringLiteral("alice")));
    EXPECT_FALSE(list.Contains(QStringLiteral("B")));
    EXPECT_TRUE(list.Contains(QStringLiteral("c")));
    // 5 is more than the 2 entries left, so the list ends empty.
    list.DeleteFirst(5);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Contains(QStringLiteral("d")));
}

class ContactModelTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        fSettings = NewSettings(QStringLiteral("me"));
        fModel = std::make_unique<TContactModel>(fSettings);
        // Records the removed login and whether its basic cache file still existed while the event
        // ran.
        fModel->OnRemovedUser = [this](const QString& login) {
            fRemoved << login;
            // The cache files are still there while the event runs.
            fCacheSeenInEvent = QFile::exists(fModel->Cache().BasicFileName(login));
        };
    }

    TContactModel::UserPtr AddFriend(const QString& login, const QString& name = QString())
    {
        auto user = fModel->NewUser(login);
        user->DisplayName = name;
        fModel->Friends.Add(login, user);
        return user;
    }

    // A file that cannot be loaded gives a one-item sentinel list, so it cannot pass for the empty
    // list some tests expect.
    QStringList StrangersInFile() const
    {
        QDomDocument doc;
        if (!LoadXmlFile(fModel->StrangersFile(), doc))
            return {QStringLiteral("<unreadable>")};
        QStringList logins;
        for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("StrangerMember")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("StrangerMember")))
            logins << e.text();
        return logins;
    }

    std::shared_ptr<TClientSettings> fSettings;
    std::unique_ptr<TContactModel> fModel;
    QStringList fRemoved;
    bool fCacheSeenInEvent = false;
};

TEST_F(ContactModelTest, NewRecordHasTheDefaults)
{
    const auto user = fModel->NewUser(QStringLiteral("bob"));
    EXPECT_EQ(user->LoginName, QStringLiteral("bob"));
    EXPECT_EQ(user->HeadImageFileType, 255);
    EXPECT_EQ(user->Sex, 2);
    EXPECT_EQ(user->State, 0);
    EXPECT_EQ(user->Version, 0u);
    EXPECT_FALSE(user->ExInformationLoaded);
    EXPECT_EQ(user->PtoPBox, nullptr);
}

TEST_F(ContactModelTest, UnknownLoginBecomesOneOtherUser)
{
    // With false, an unknown login goes to OtherUsers, once for both spellings, and nothing is
    // written to the strangers file.
    const auto first = fModel->GetUser(QStringLiteral("carol"), false);
    const auto second = fModel->GetUser(QStringLiteral("CAROL"), false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(fModel->OtherUsers.Count(), 1);
    EXPECT_EQ(fModel->Strangers.Count(), 0);
    EXPECT_FALSE(QFile::exists(fModel->StrangersFile()));
}

TEST_F(ContactModelTest, FriendIsFoundWhateverTheLetterCase)
{
    const auto friendRecord = AddFriend(QStringLiteral("Alice"));
    EXPECT_EQ(fModel->GetUser(QStringLiteral("aLiCe"), true), friendRecord);
    EXPECT_EQ(fModel->Strangers.Count() + fModel->OtherUsers.Count(), 0);
    EXPECT_EQ(fModel->Myself(QStringLiteral("ALICE")), friendRecord);
    EXPECT_EQ(fModel->Myself(QStringLiteral("nobody")), nullptr);
}

// Logins are account numbers or ASCII names: the file holds nothing its
// gb2312 declaration cannot.
TEST_F(ContactModelTest, StrangerIsAddedAndSaved)
{
    // With true, the login joins Strangers and the strangers file is written at once.
    const auto stranger = fModel->GetUser(QStringLiteral("10005"), true);
    EXPECT_EQ(fModel->Strangers.Find(QStringLiteral("10005")), stranger);
    const QByteArray bytes = ReadAll(fModel->StrangersFile());
    EXPECT_TRUE(bytes.contains("encoding=\"gb2312\""));
    EXPECT_TRUE(bytes.contains("<StrangerMember>10005</StrangerMember>"));
    EXPECT_EQ(StrangersInFile(), QStringList{QStringLiteral("10005")});
    // GetUser throws for this login, and the file keeps just the earlier entry.
    EXPECT_THROW(fModel->GetUser(QStringLiteral("李四"), true), std::exception);
    EXPECT_EQ(StrangersInFile(), QStringList{QStringLiteral("10005")});
}

TEST_F(ContactModelTest, StrangerWhoBecomesAFriendIsDroppedAndReported)
{
    const auto stranger = fModel->GetUser(QStringLiteral("dave"), true);
    fModel->Cache().SaveUserInformation(*stranger);
    // The friend record is added directly to Friends, so the stranger entry under dave stays in
    // place until GetUser runs.
    const auto friendRecord = AddFriend(QStringLiteral("Dave"));

    // The lookup finds the friend and drops the stranger entry. It raises OnRemovedUser while the
    // cache file still exists, then deletes the file and rewrites the strangers file without dave.
    EXPECT_EQ(fModel->GetUser(QStringLiteral("dave"), false), friendRecord);
    EXPECT_FALSE(fModel->Strangers.Contains(QStringLiteral("dave")));
    EXPECT_EQ(fRemoved, QStringList{QStringLiteral("dave")});
    EXPECT_TRUE(fCacheSeenInEvent);
    EXPECT_FALSE(QFile::exists(fModel->Cache().BasicFileName(QStringLiteral("dave"))));
    EXPECT_TRUE(StrangersInFile().isEmpty());
    EXPECT_EQ(stranger->LoginName, QStringLiteral("dave"));  // a holder keeps a valid record
}

TEST_F(ContactModelTest, FriendAndBlockedAtOnceGivesTheFriend)
{
    const auto friendRecord = AddFriend(QStringLiteral("eve"));
    fModel->Blacklist.Add(QStringLiteral("eve"), fModel->NewUser(QStringLiteral("eve")));
    // A login that is both a friend and blocked resolves to the friend. The blocked entry stays,
    // and no removal is reported.
    EXPECT_EQ(fModel->GetUser(QStringLiteral("EVE"), true), friendRecord);
    EXPECT_EQ(fModel->Blacklist.Count(), 1);
    EXPECT_TRUE(fRemoved.isEmpty());
}

TEST_F(ContactModelTest, OtherUserDuplicateIsDroppedSilently)
{
    const auto other = fModel->GetUser(QStringLiteral("frank"), false);
    const auto blocked = fModel->NewUser(QStringLiteral("frank"));
    fModel->Blacklist.Add(QStringLiteral("frank"), blocked);
    // The blocked record is chosen over the earlier OtherUsers entry, which is dropped with no
    // OnRemovedUser call.
    EXPECT_EQ(fModel->GetUser(QStringLiteral("frank"), false), blocked);
    EXPECT_EQ(fModel->OtherUsers.Count(), 0);
    EXPECT_TRUE(fRemoved.isEmpty());
}

TEST_F(ContactModelTest, StrangersFileSkipsFriendsAndTheNextSaveDropsThem)
{
    AddFriend(QStringLiteral("grace"));
    QDomDocument doc;
    // Grace matches the friend grace without regard to case, and henry appears twice.
    ASSERT_TRUE(LoadXmlBytes("<?xml version=\"1.0\" encoding=\"gb2312\"?><Strangers>"
                             "<StrangerMember>Grace</StrangerMember><StrangerMember>henry</StrangerMember>"
                             "<StrangerMember>henry</StrangerMember></Strangers>",
                             doc));
    ASSERT_TRUE(SaveXmlFile(fModel->StrangersFile(), doc));
    QList<TContactModel::UserPtr> ready;
    fModel->OnUserInformationReady = [&](const TContactModel::UserPtr& u) { ready << u; };

    // Loading skips the friend and the duplicate, and reports one ready record, for henry.
    fModel->LoadStrangers();
    EXPECT_EQ(fModel->Strangers.Keys(), QStringList{QStringLiteral("henry")});
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready[0]->LoginName, QStringLiteral("henry"));

    // The save writes only the strangers held in memory, so the skipped entries leave the file.
    fModel->SaveStrangers();
    EXPECT_EQ(StrangersInFile(), QStringList{QStringLiteral("henry")});
}

TEST_F(ContactModelTest, DamagedStrangersFileIsStartedAfresh)
{
    // The file is unterminated. Loading must not throw, Strangers stays empty, and the next
    // stranger added writes a fresh file.
    ASSERT_TRUE(WriteAll(fModel->StrangersFile(), "<Strangers><StrangerMember>ivy"));
    EXPECT_NO_THROW(fModel->LoadStrangers());
    EXPECT_EQ(fModel->Strangers.Count(), 0);
    fModel->GetUser(QStringLiteral("jack"), true);
    EXPECT_EQ(StrangersInFile(), QStringList{QStringLiteral("jack")});
}

TEST_F(ContactModelTest, RemoveStrangerRewritesTheFile)
{
    fModel->GetUser(QStringLiteral("kim"), true);
    fModel->GetUser(QStringLiteral("lee"), true);
    // Removal ignores letter case; a second removal finds nothing and returns false.
    EXPECT_TRUE(fModel->RemoveStranger(QStringLiteral("KIM")));
    EXPECT_FALSE(fModel->RemoveStranger(QStringLiteral("kim")));
    EXPECT_EQ(StrangersInFile(), QStringList{QStringLiteral("lee")});
}

TEST_F(ContactModelTest, ShowNameFollowsRemarkAndTheSetting)
{
    const auto user = AddFriend(QStringLiteral("mia"), QStringLiteral("米娅"));
    struct Case {
        QString Remark;
        bool ShowRemark;
        QString Expected;
    } cases[] = {
        {QString(), true, QStringLiteral("米娅")},
        {QStringLiteral("同事"), true, QStringLiteral("同事")},
        {QStringLiteral("同事"), false, QStringLiteral("米娅")},
    };
    // The personal config is loaded before the setting is changed, and the cases then run in order
    // on the same record.
    fSettings->LoadPersonalConfig();
    for (const Case& c : cases) {
        user->Remark = c.Remark;
        fSettings->SetShowRemark(c.ShowRemark);
        EXPECT_EQ(user->GetShowName(), c.Expected) << c.Remark.toStdString() << c.ShowRemark;
    }
}

TEST_F(ContactModelTest, HeadImageWithAnotherDigestIsDeleted)
{
    const auto user = AddFriend(QStringLiteral("ned"));
    const QString folder = fSettings->Folders().GetHeadImagesFolder();
    EXPECT_EQ(user->GetHeadImageFileName(), folder + QStringLiteral(".JPG"));  // empty hash

    const QByteArray picture("\xFF\xD8\xFF picture bytes");
    user->HeadImageHashValue = Md5HexUpper(picture);  // hashes compare without regard to case
    const QString fileName = folder + user->HeadImageHashValue + QStringLiteral(".JPG");
    // The file holds the picture whose digest is the hash, so asking for the name keeps it.
    ASSERT_TRUE(WriteAll(fileName, picture));
    EXPECT_EQ(user->GetHeadImageFileName(), fileName);
    EXPECT_TRUE(QFile::exists(fileName));

    // Same name, other content: asking for the name now deletes the file whose digest no longer
    // matches, yet still returns the name.
    ASSERT_TRUE(WriteAll(fileName, "a different picture"));
    EXPECT_EQ(user->GetHeadImageFileName(), fileName);
    EXPECT_FALSE(QFile::exists(fileName));
}

TEST_F(ContactModelTest, RecordsHeldByViewsOutliveTheEngine)
{
    auto user = AddFriend(QStringLiteral("olga"), QStringLiteral("Olga"));
    user->Remark = QStringLiteral("remark");
    // The model and settings are freed while the test still holds the record.
    fModel.reset();
    fSettings.reset();
    EXPECT_EQ(user->GetShowName(), QStringLiteral("remark"));  // no settings: remarks show
    EXPECT_FALSE(user->GetHeadImageFileName().isEmpty());
}

TEST_F(ContactModelTest, EndOfSessionDropsTheSessionListsOnly)
{
    // The session's own record, entries in every kind of list and the strangers file are all set
    // up before ClearSession.
    fModel->LoginedUser = AddFriend(QStringLiteral("me"));
    fModel->GetUser(QStringLiteral("p"), true);
    fModel->GetUser(QStringLiteral("q"), false);
    fModel->Blacklist.Add(QStringLiteral("r"), fModel->NewUser(QStringLiteral("r")));
    fModel->Groups.Add(QStringLiteral("1"), std::make_shared<TGroup>(TGroup{QStringLiteral("1"), QStringLiteral("同学")}));
    fModel->Branches.Add(QStringLiteral("d1"), std::make_shared<TQuorvixBranchInfo>());
    fModel->Teams.Add(QStringLiteral("7"), std::make_shared<TQuorvixTeam>());
    fModel->AddFriendRequesters.Add(QStringLiteral("s"), nullptr);
    const QByteArray strangers = ReadAll(fModel->StrangersFile());

    // ClearSession empties the logged-in record, the four contact lists, Groups and Teams, while
    // Branches and AddFriendRequesters keep their entries.
    fModel->ClearSession();
    EXPECT_EQ(fModel->LoginedUser, nullptr);
    EXPECT_EQ(fModel->Friends.Count() + fModel->Strangers.Count() + fModel->OtherUsers.Count() +
                  fModel->Blacklist.Count() + fModel->Groups.Count() + fModel->Teams.Count(),
              0);
    EXPECT_EQ(fModel->Branches.Count(), 1);
    EXPECT_TRUE(fModel->AddFriendRequesters.Contains(QStringLiteral("S")));
    EXPECT_EQ(ReadAll(fModel->StrangersFile()), strangers);  // not written at the end of a connection
}
