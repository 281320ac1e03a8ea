// Constract.xml: counting, lockout, reset and the integrity test.
#include "ConfigFixture.h"

#include "engine/crypto/AesCipher.h"
#include "shell/config/LoginRecord.h"

#include <stdexcept>

using LoginRecordTest = ConfigFolderTest;

namespace {

// Enciphers with the record's own key, so the test can compare values the record wrote with known
// plain text.
QString Enc(const QString& plain)
{
    return AESEncryptStr(plain, TLoginRecord::CipherKey);
}

}  // namespace

TEST_F(LoginRecordTest, FailuresAreCountedPerAccountAndDay)
{
    QDate today(2026, 3, 14);
    TLoginRecord record(fFolders.ProgramFolder);
    // The injected clock lets the steps move to the next day without waiting.
    record.Today = [&] { return today; };
    const QString alice = QStringLiteral("10001");

    struct Step {
        const char* what;
        std::function<void()> act;
        // The expected value is compared after every step. Rows that do not count repeat the last
        // count's value, because left keeps it.
        int expectedLeft;  // tries left reported by a count; unused otherwise
        bool locked;
    };
    // 99 means no count has run yet, as the first row expects.
    int left = 99;
    // The login is copied into the returned closure. The first row's spaced login must be trimmed
    // to alice, since the next two counts continue from it (2, 1, 0).
    auto count = [&](const QString& login) { return [&, login] { left = record.CountLoginFailure(login); }; };
    // Three failures a day are allowed. The third reports 0 and locks; a fourth reports -1.
    const Step steps[] = {
        {"installed file", [] {}, 99, false},
        {"first failure", count(QStringLiteral("  10001 ")), 2, false},
        {"second failure", count(alice), 1, false},
        {"third failure", count(alice), 0, true},
        {"fourth failure past the lockout", count(alice), -1, true},
        {"next day is no longer locked", [&] { today = today.addDays(1); }, -1, false},
        {"a failure on the next day starts again", count(alice), 2, false},
        {"success resets the count", [&] { record.ResetLoginFailures(alice); }, 2, false},
        {"a later failure that day counts from one", count(alice), 2, false},
        {"another login lives beside it", count(QStringLiteral("张三")), 2, false},
        {"its second failure", count(QStringLiteral("张三")), 1, false},
        {"which leaves the first one alone", count(alice), 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(left, s.expectedLeft);
        // Only alice's lock is followed; the other login's lock is checked after the loop.
        EXPECT_EQ(record.IsLoginLocked(alice), s.locked);
        // Every count, reset and day change must leave a record that passes the integrity test.
        EXPECT_TRUE(record.CheckLoginRecordFile());
    }
    EXPECT_FALSE(record.IsLoginLocked(QStringLiteral("张三")));
    EXPECT_FALSE(record.IsLoginLocked(QStringLiteral("unknown")));

    // Two accounts and the sentinel, which counts them.
    QDomDocument doc = LoadSettingsDocument(record.RecordFile());
    const QDomElement root = doc.documentElement();
    // One sentinel item comes first, then one item per account. The reset removed no item, since
    // the count is still 3.
    EXPECT_EQ(root.childNodes().count(), 3);
    // The second child is alice's item, as hers was added before the other login's.
    const QDomElement item = root.firstChildElement().nextSiblingElement();
    EXPECT_EQ(item.attribute(QStringLiteral("xmlns")), Enc(alice));
    // DT holds alice's last failure day in enciphered form, which is the day after the start.
    EXPECT_EQ(AESDecyptStr(item.attribute(QStringLiteral("DT")), TLoginRecord::CipherKey), QStringLiteral("2026-03-15"));
    // The sentinel's NN deciphers to the number of account items, 2.
    EXPECT_EQ(AESDecyptStr(root.firstChildElement().attribute(QStringLiteral("NN")), TLoginRecord::CipherKey),
              QStringLiteral("2"));
}

TEST_F(LoginRecordTest, ALockFromAnotherDayDoesNotHold)
{
    TLoginRecord record(fFolders.ProgramFolder);
    record.Today = [] { return QDate(2026, 1, 1); };
    for (int i = 0; i < 4; ++i)
        record.CountLoginFailure(QStringLiteral("10001"));
    // Four failures on a single day leave the login locked.
    EXPECT_TRUE(record.IsLoginLocked(QStringLiteral("10001")));
    record.Today = [] { return QDate(2026, 1, 2); };
    // Moving to the next day unlocks the login without any new count or reset.
    EXPECT_FALSE(record.IsLoginLocked(QStringLiteral("10001")));
}

TEST_F(LoginRecordTest, TamperingBreaksTheIntegrityTest)
{
    TLoginRecord record(fFolders.ProgramFolder);
    // One failure gives a record with the sentinel and exactly one account item.
    record.CountLoginFailure(QStringLiteral("10001"));
    const QByteArray good = ReadAll(record.RecordFile());
    const QByteArray sentinelTag = "<Item NN=";
    // The second "<Item " is the account item, because the sentinel comes first.
    const int accountAt = good.indexOf("<Item ", good.indexOf("<Item ") + 1);
    ASSERT_GT(accountAt, 0);
    // Items are self-closing, so the account item ends just after "/>".
    const int accountEnd = good.indexOf("/>", accountAt) + 2;
    const QByteArray account = good.mid(accountAt, accountEnd - accountAt);

    struct Case {
        const char* what;
        QByteArray bytes;
        bool passes;
    } cases[] = {
        {"as written", good, true},
        {"an account item removed", QByteArray(good).replace(account, ""), false},
        {"an item added by hand", QByteArray(good).replace(account, account + account), false},
        {"a comment under the root", QByteArray(good).replace(account, account + "<!-- x -->"), false},
        {"text under the root", QByteArray(good).replace(account, account + "x"), false},
        {"whitespace under the root", QByteArray(good).replace(account, account + "\r\n\t "), true},
        {"a sentinel count that does not decipher", QByteArray(good).replace(sentinelTag + "\"", sentinelTag + "\"ZZ"),
         false},
        {"unparsable: set aside and started again", good.left(good.size() / 2), true},
    };
    for (const Case& c : cases) {
        // Each case overwrites the record, so every case starts from its own bytes.
        ASSERT_TRUE(WriteAll(record.RecordFile(), c.bytes));
        EXPECT_EQ(record.CheckLoginRecordFile(), c.passes) << c.what;
    }
    // The unreadable record is kept; the new one counts from nothing.
    EXPECT_EQ(ReadAll(record.RecordFile() + QStringLiteral(".bak")), good.left(good.size() / 2));
    // The rebuilt file is the initial record, with no accounts.
    EXPECT_EQ(ReadAll(record.RecordFile()), TLoginRecord::InitialRecord());
    QFile::remove(record.RecordFile());
    // A missing record fails the check instead of being recreated.
    EXPECT_FALSE(record.CheckLoginRecordFile());
    // Both calls throw rather than treat a missing record as empty.
    EXPECT_THROW(record.IsLoginLocked(QStringLiteral("10001")), ESettingsError);
    EXPECT_THROW(record.CountLoginFailure(QStringLiteral("10001")), ESettingsError);
}

// A failure part-way through a count or a reset leaves the record as it was,
// so the integrity test keeps passing and manual logins stay possible.
TEST_F(LoginRecordTest, AFailureMidCountLeavesTheFileByteIdentical)
{
    TLoginRecord record(fFolders.ProgramFolder);
    record.CountLoginFailure(QStringLiteral("10001"));
    const QByteArray before = ReadAll(record.RecordFile());

    // Enciphering steps 1 through 6 are made to throw in turn, covering every point a count or
    // reset can stop at.
    for (int failAt = 1; failAt <= 6; ++failAt) {
        SCOPED_TRACE(failAt);
        int calls = 0;
        // Throws on the failAt-th cipher call since the last reset of calls. Every other call
        // enciphers normally.
        record.Encrypt = [&](const QString& plain) {
            if (++calls == failAt)
                throw std::runtime_error("cipher library failed");
            return Enc(plain);
        };
        // 10002 has no item yet and 10001 has one, so both adding and updating an account are
        // exercised.
        for (const QString& login : {QStringLiteral("10002"), QStringLiteral("10001")}) {
            calls = 0;
            try {
                record.CountLoginFailure(login);
            } catch (const ESettingsError&) {
            }
            // If fewer calls were made than failAt, the operation finished and may have changed
            // the file. The file is restored to the same bytes either way.
            if (calls >= failAt) {  // the failure struck inside this count
                EXPECT_EQ(ReadAll(record.RecordFile()), before);
            }
            ASSERT_TRUE(WriteAll(record.RecordFile(), before));
            calls = 0;
            try {
                record.ResetLoginFailures(login);
            } catch (const ESettingsError&) {
            }
            if (calls >= failAt) {
                EXPECT_EQ(ReadAll(record.RecordFile()), before);
            }
            ASSERT_TRUE(WriteAll(record.RecordFile(), before));
        }
    }
    // A record that cannot be written back stays as it was too.
    record.Encrypt = Enc;
    QFile::setPermissions(record.RecordFile(), QFileDevice::ReadOwner);
    // The folder is made read-only as well as the file. This blocks a write through a new file
    // that would replace the old one.
    QFile::setPermissions(fFolders.ProgramFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(fFolders.ProgramFolder).isWritable()) {  // root ignores permissions
        EXPECT_THROW(record.CountLoginFailure(QStringLiteral("10002")), ESettingsError);
        EXPECT_EQ(ReadAll(record.RecordFile()), before);
    }
    // Write access to the folder is restored, but the record itself stays read-only. The final
    // check shows the untouched record still passes.
    QFile::setPermissions(fFolders.ProgramFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(record.CheckLoginRecordFile());
}
