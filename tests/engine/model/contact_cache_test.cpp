/*
 * Exercises the per-contact cache files that TContactCache writes and reads: a basic XML profile
 * kept as gb2312 text, and an extended profile stored enciphered. It also covers
 * TContactCacheIndex, which tells whether a folder holds files for a login. Each test gets a
 * program folder for the login "me" and a contact model whose Cache() gives the cache under test;
 * records come from the model's NewUser, so loads start from a new record's defaults. File names
 * come from ContactKey of the login, which depends on letter case. A damaged basic file makes the
 * load fail and leaves the record's fields as they were, and the next save writes sound files over
 * it.
 */
#include "engine/model/ContactCache.h"
#include "engine/model/ContactModel.h"
#include "engine/settings/ProgramFolderFixture.h"
#include "platform/AnsiText.h"

class ContactCacheTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        fSettings = NewSettings(QStringLiteral("me"));
        fModel = std::make_unique<TContactModel>(fSettings);
    }

    // Fills the compared fields with Chinese text, a line break and the XML specials <&>, so both
    // the gb2312 encoding and escaping are exercised.
    TContactModel::UserPtr Filled(const QString& login)
    {
        auto u = fModel->NewUser(login);
        u->DisplayName = QStringLiteral("王五");
        u->Remark = QStringLiteral("老同学");
        u->RemarkTel = QStringLiteral("010-1234");
        u->RemarkMobile = QStringLiteral("139");
        u->Watchword = QStringLiteral("今天天气好 <&>");
        u->HeadImageHashValue = QStringLiteral("0123456789abcdef0123456789abcdef");
        u->HeadImageFileType = 1;
        u->TrueName = QStringLiteral("王小五");
        u->Company = QStringLiteral("某公司");
        u->Province = QStringLiteral("江苏");
        u->City = QStringLiteral("南京");
        u->Intro = QStringLiteral("多行\n介绍");
        u->Email = QStringLiteral("w@example.test");
        u->MemberType = QStringLiteral("1");
        u->Secret = 3;
        u->Version = 42;
        u->Sex = 1;
        return u;
    }

    std::shared_ptr<TClientSettings> fSettings;
    std::unique_ptr<TContactModel> fModel;
};

TEST_F(ContactCacheTest, BasicFileRoundTripsInCp936)
{
    const TContactCache cache = fModel->Cache();
    const auto written = Filled(QStringLiteral("wangwu"));
    cache.SaveUserInformation(*written);

    const QString fileName = cache.BasicFileName(QStringLiteral("wangwu"));
    EXPECT_TRUE(fileName.endsWith(QStringLiteral("/Users/me/UserInformations/") +
                                  TContactCache::ContactKey(QStringLiteral("wangwu")) + QStringLiteral(".XML")));
    const QByteArray bytes = ReadAll(fileName);
    // The declaration names gb2312, and the remark is stored as the ANSI bytes ToAnsi gives, not
    // as UTF-8.
    EXPECT_TRUE(bytes.contains("encoding=\"gb2312\""));
    EXPECT_TRUE(bytes.contains(ToAnsi(QStringLiteral("老同学"))));

    const auto read = fModel->NewUser(QStringLiteral("wangwu"));
    // Every field read back must equal the one written, the Chinese text and <&> included.
    EXPECT_TRUE(cache.LoadUserInformation(*read));
    EXPECT_EQ(read->DisplayName, written->DisplayName);
    EXPECT_EQ(read->Remark, written->Remark);
    EXPECT_EQ(read->RemarkTel, written->RemarkTel);
    EXPECT_EQ(read->RemarkMobile, written->RemarkMobile);
    EXPECT_EQ(read->Watchword, written->Watchword);
    EXPECT_EQ(read->HeadImageHashValue, written->HeadImageHashValue);
    EXPECT_EQ(read->HeadImageFileType, 1);
}

TEST_F(ContactCacheTest, LoginsDifferingInCaseHaveTheirOwnFiles)
{
    const TContactCache cache = fModel->Cache();
    // The key is a fixed 32-hex-digit string for a given login, so the two spellings of abc give
    // two different file names.
    EXPECT_EQ(TContactCache::ContactKey(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_NE(cache.BasicFileName(QStringLiteral("Abc")), cache.BasicFileName(QStringLiteral("abc")));
    // The extended file puts Ex before the extension and sits directly in the settings' user
    // information folder.
    EXPECT_EQ(cache.ExFileName(QStringLiteral("abc")),
              fSettings->Folders().GetUserInformationsFolder() + QStringLiteral("900150983cd24fb0d6963f7d28e17f72Ex.XML"));
}

TEST_F(ContactCacheTest, ExtendedProfileRoundTripsEnciphered)
{
    const TContactCache cache = fModel->Cache();
    const auto written = Filled(QStringLiteral("wangwu"));
    ASSERT_TRUE(cache.SaveUserExInformation(*written));

    const QByteArray bytes = ReadAll(cache.ExFileName(QStringLiteral("wangwu")));
    // Neither the Chinese true name in ANSI bytes nor the ASCII email appears as plain bytes,
    // while Version is written in the clear.
    EXPECT_FALSE(bytes.contains(ToAnsi(QStringLiteral("王小五"))));
    EXPECT_FALSE(bytes.contains("w@example.test"));
    EXPECT_TRUE(bytes.contains("<Version>42</Version>"));
    // Sex and Province hold the contact's values from the first write on.
    EXPECT_TRUE(bytes.contains("<Sex>1</Sex>")) << bytes.constData();

    const auto read = fModel->NewUser(QStringLiteral("wangwu"));
    EXPECT_TRUE(cache.LoadUserExInformation(*read));
    // Pointers to members let one loop compare each text field read back with the one written.
    for (auto field : {&TQuorvixUser::TrueName, &TQuorvixUser::Company, &TQuorvixUser::Province,
                       &TQuorvixUser::City, &TQuorvixUser::Intro, &TQuorvixUser::Email, &TQuorvixUser::MemberType})
        EXPECT_EQ((*read).*field, (*written).*field);
    EXPECT_EQ(read->Secret, 3);
    EXPECT_EQ(read->Version, 42u);
    EXPECT_EQ(read->Sex, 1);

    // A file moved to another login's name deciphers to other text, without an error.
    ASSERT_TRUE(QFile::copy(cache.ExFileName(QStringLiteral("wangwu")), cache.ExFileName(QStringLiteral("zhao"))));
    const auto moved = fModel->NewUser(QStringLiteral("zhao"));
    // The load's result is left unchecked; the test only asserts that the true name differs from
    // wangwu's.
    cache.LoadUserExInformation(*moved);
    EXPECT_NE(moved->TrueName, written->TrueName);
}

TEST_F(ContactCacheTest, ExtendedFileWithoutProvinceOrSexLoadsTheRest)
{
    const TContactCache cache = fModel->Cache();
    ASSERT_TRUE(cache.SaveUserExInformation(*Filled(QStringLiteral("wangwu"))));
    const QString fileName = cache.ExFileName(QStringLiteral("wangwu"));
    QByteArray bytes = ReadAll(fileName);
    const int start = bytes.indexOf("<Province>");
    // 11 is the length of </Province>, so the removal runs from the start of the opening tag
    // through the end of the closing one.
    bytes.remove(start, bytes.indexOf("</Province>") + 11 - start);
    bytes.replace("<Sex>1</Sex>", "");
    ASSERT_TRUE(WriteAll(fileName, bytes));

    const auto read = fModel->NewUser(QStringLiteral("wangwu"));
    // Stale values show whether a missing element clears its field. Province must come out empty
    // and Sex at 2, a new record's default.
    read->Province = QStringLiteral("stale");
    read->Sex = 0;
    EXPECT_TRUE(cache.LoadUserExInformation(*read));
    EXPECT_TRUE(read->Province.isEmpty());
    EXPECT_EQ(read->Sex, 2);
    EXPECT_EQ(read->TrueName, QStringLiteral("王小五"));
    EXPECT_EQ(read->City, QStringLiteral("南京"));
}

TEST_F(ContactCacheTest, MissingRemarkElementsLeaveTheirFields)
{
    const TContactCache cache = fModel->Cache();
    // An older basic file with no Remark, RemarkTel or RemarkMobile elements still loads, and
    // unlike the extended file it leaves those fields as they were.
    ASSERT_TRUE(WriteAll(cache.BasicFileName(QStringLiteral("old")),
                         "<?xml version=\"1.0\" encoding=\"gb2312\"?><UserInformation><LoginName>old</LoginName>"
                         "<DisplayName>Old</DisplayName><Watchword/><HeadImageHashValue/>"
                         "<HeadImageFileType>255</HeadImageFileType></UserInformation>"));
    const auto user = fModel->NewUser(QStringLiteral("old"));
    user->RemarkTel = QStringLiteral("kept");
    EXPECT_TRUE(cache.LoadUserInformation(*user));
    EXPECT_EQ(user->DisplayName, QStringLiteral("Old"));
    EXPECT_EQ(user->RemarkTel, QStringLiteral("kept"));

    // Writing adds the missing remark elements.
    user->Remark = QStringLiteral("新备注");
    // The save after such a load writes the remark elements, so RemarkTel keeps the value that
    // survived the load.
    cache.SaveUserInformation(*user);
    const auto again = fModel->NewUser(QStringLiteral("old"));
    cache.LoadUserInformation(*again);
    EXPECT_EQ(again->Remark, QStringLiteral("新备注"));
    EXPECT_EQ(again->RemarkTel, QStringLiteral("kept"));
}

TEST_F(ContactCacheTest, DamagedFilesAreSkippedAndRewritten)
{
    const TContactCache cache = fModel->Cache();
    // The cases are empty, not XML, cut off, lacking required elements, and a non-numeric head
    // image type. Each must fail to load.
    const QList<QByteArray> damaged{
        "",
        "\xFF\xFE garbage",
        "<UserInformation><DisplayName>cut",
        "<UserInformation><DisplayName>X</DisplayName></UserInformation>",  // elements missing
        "<UserInformation><DisplayName>X</DisplayName><Watchword/><HeadImageHashValue/>"
        "<HeadImageFileType>jpg</HeadImageFileType></UserInformation>",  // type not a number
    };
    for (const QByteArray& bytes : damaged) {
        // The same damaged bytes go into both files of the login.
        ASSERT_TRUE(WriteAll(cache.BasicFileName(QStringLiteral("bad")), bytes));
        ASSERT_TRUE(WriteAll(cache.ExFileName(QStringLiteral("bad")), bytes));
        const auto user = fModel->NewUser(QStringLiteral("bad"));
        user->DisplayName = QStringLiteral("from server");
        QString error;
        EXPECT_FALSE(cache.LoadUserInformation(*user, &error)) << bytes.constData();
        // The error text must name the basic file.
        EXPECT_TRUE(error.contains(cache.BasicFileName(QStringLiteral("bad"))));
        EXPECT_EQ(user->DisplayName, QStringLiteral("from server"));
        // 255 is a new record's head image type, so nothing from the damaged file was applied.
        EXPECT_EQ(user->HeadImageFileType, 255);
        EXPECT_FALSE(cache.LoadUserExInformation(*user));

        // The next write replaces the damaged files with sound ones.
        user->Watchword = QStringLiteral("恢复");
        user->TrueName = QStringLiteral("真名");
        // Saving both files again over the damaged ones must give a basic file that loads.
        cache.SaveUserInformation(*user);
        ASSERT_TRUE(cache.SaveUserExInformation(*user));
        const auto read = fModel->NewUser(QStringLiteral("bad"));
        EXPECT_TRUE(cache.LoadUserInformation(*read));
        EXPECT_EQ(read->Watchword, QStringLiteral("恢复"));
        EXPECT_EQ(read->TrueName, QStringLiteral("真名"));
    }
}

TEST_F(ContactCacheTest, GetUserWithADamagedCacheStillGivesARecord)
{
    ASSERT_TRUE(WriteAll(fModel->Cache().BasicFileName(QStringLiteral("pat")), "<UserInformation>"));
    TContactModel::UserPtr user;
    // GetUser over a half-written basic file must not throw, and it gives a record with the
    // defaults.
    EXPECT_NO_THROW(user = fModel->GetUser(QStringLiteral("pat"), false));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->HeadImageFileType, 255);
}

TEST_F(ContactCacheTest, DeletingPassesOverMissingFiles)
{
    const TContactCache cache = fModel->Cache();
    cache.SaveUserInformation(*Filled(QStringLiteral("quinn")));
    // The first delete removes the basic file. The second finds nothing to remove and must not
    // throw either.
    EXPECT_NO_THROW(cache.DeleteUserFiles(QStringLiteral("quinn")));
    EXPECT_FALSE(QFile::exists(cache.BasicFileName(QStringLiteral("quinn"))));
    EXPECT_NO_THROW(cache.DeleteUserFiles(QStringLiteral("quinn")));
}

TEST_F(ContactCacheTest, IndexFindsEitherFileWhateverTheCaseOfItsName)
{
    const TContactCache cache = fModel->Cache();
    // Before anything is saved the folder holds no cache files, so the index is empty.
    EXPECT_TRUE(TContactCacheIndex(cache.Folder()).IsEmpty());
    EXPECT_FALSE(TContactCacheIndex(cache.Folder()).Has(QStringLiteral("wangwu")));

    cache.SaveUserInformation(*Filled(QStringLiteral("wangwu")));
    // 李四 has only an extended file and wangwu only a basic one; the index must find both.
    ASSERT_TRUE(cache.SaveUserExInformation(*Filled(QStringLiteral("李四"))));
    // A file copied from elsewhere may carry an upper-case name.
    const QString upper = cache.Folder() + TContactCache::ContactKey(QStringLiteral("zhao")).toUpper() +
                          QStringLiteral(".xml");
    ASSERT_TRUE(QFile::copy(cache.BasicFileName(QStringLiteral("wangwu")), upper));
    // A folder named like a cache file is not one.
    ASSERT_TRUE(QDir().mkpath(cache.BasicFileName(QStringLiteral("qian"))));

    const TContactCacheIndex index(cache.Folder());
    EXPECT_FALSE(index.IsEmpty());
    EXPECT_TRUE(index.Has(QStringLiteral("wangwu")));
    EXPECT_TRUE(index.Has(QStringLiteral("李四")));
    EXPECT_TRUE(index.Has(QStringLiteral("zhao")));
    EXPECT_FALSE(index.Has(QStringLiteral("qian")));
    EXPECT_FALSE(index.Has(QStringLiteral("WANGWU")));  // the key is the login's own spelling
    // An index over a folder that does not exist is empty, with no error.
    EXPECT_TRUE(TContactCacheIndex(cache.Folder() + QStringLiteral("missing/")).IsEmpty());
}
