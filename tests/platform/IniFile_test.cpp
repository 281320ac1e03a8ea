/*
 * Tests TIniFile, a profile-style reader and writer of CP936 INI files. The fixture gives each
 * test a fresh temporary folder and Setup.ini path, with raw Write and Read helpers that bypass
 * TIniFile. Reads are checked for trimming, quotes, case-insensitive names and integer forms;
 * writes for keeping other lines, CRLF and CP936 bytes; and IsDamaged for what counts as INI text.
 */
#include "platform/AnsiText.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Declared before file, because members are initialized in declaration order and file's
    // initializer calls dir.filePath.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Setup.ini"));

    // Overwrites the whole file. ASSERT_TRUE in a void helper only returns from the helper; the
    // test itself goes on.
    void Write(const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing or unreadable file reads as an empty array.
    QByteArray Read()
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(IniFileTest, ReadsWithProfileSemantics)
{
    // Mixes LF and CRLF line ends and puts a comment before any section, to show both are
    // tolerated.
    Write(ToAnsi(QStringLiteral("; comment = not a key\n"
                                "[Main]\r\n"
                                "  Name  =  张三 鎔  \r\n"
                                "Quoted=\"  padded  \"\r\n"
                                "Single='x'\r\n"
                                "Unmatched=\"x'\r\n"
                                "Empty=\r\n"
                                "NoEquals\r\n"
                                "Name=second wins never\r\n"
                                "[ other ]\n"
                                "Name=other\n")));
    TIniFile ini(file);
    // Section and key match whatever their case; spaces around the value go, inner ones stay, and
    // the GBK-only 鎔 survives. The later Name=second line is ignored because the first match wins.
    EXPECT_EQ(ini.ReadString(QStringLiteral("main"), QStringLiteral("NAME"), QStringLiteral("d")), QStringLiteral("张三 鎔"));
    // Matching double quotes are removed and the spaces inside them kept.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Quoted"), QString()), QStringLiteral("  padded  "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Single"), QString()), QStringLiteral("x"));
    // Quotes that do not match are left as part of the value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Unmatched"), QString()), QStringLiteral("\"x'"));
    // A present but empty value returns empty, not the default.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    // The header [ other ] is trimmed to other.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("name"), QString()), QStringLiteral("other"));
    // A line starting with ';' is a comment even when it holds '='.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("; comment"), QStringLiteral("d")), QStringLiteral("d"));
    // A line with no '=' still counts as an existing key.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("MAIN"), QStringLiteral("noequals")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Missing")));
    // Section names come back in file order and with the case written in the file.
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Main"), QStringLiteral("other")}));
    // The duplicate Name is listed once, at its first place.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("main")),
              QStringList({QStringLiteral("Name"), QStringLiteral("Quoted"), QStringLiteral("Single"),
                           QStringLiteral("Unmatched"), QStringLiteral("Empty"), QStringLiteral("NoEquals")}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("OTHER")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("None")));
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty)
{
    // The folder is missing too; every read falls back to its default.
    TIniFile ini(dir.filePath(QStringLiteral("none/missing.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("B"), 7), 7);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("B"), true));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("A")));
}

TEST_F(IniFileTest, IntegerAndBoolForms)
{
    // hex and HEX are the same key apart from case, so only the first is ever seen.
    Write("[N]\ndec= 42 \nneg=-17\nhex=0x1F\nHEX=0XfF\nmax=0xFFFFFFFF\ndollar=$10\nbad=12abc\n"
          "big=99999999999\nempty=\nyes=true\none=1\nzero=0\n");
    TIniFile ini(file);
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"dec", 42}, {"neg", -17}, {"hex", 31}, {"max", -1}, {"dollar", 16},
                 {"bad", -5}, {"big", -5}, {"empty", -5}, {"missing", -5}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QLatin1String(c.key), -5), c.expected) << c.key;
    // A key is found once whatever its case: the first of hex/HEX wins.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("HEX"), 0), 31);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("one"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("zero"), true));
    // Booleans are integers: a word is not one, so the default stands.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("yes"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("yes"), true));
}

TEST_F(IniFileTest, LongValuesAreCappedWithoutSplittingACharacter)
{
    // Each 中 is two CP936 bytes, so the value is 2201 bytes.
    const QString value = QStringLiteral("a") + QString(1100, QChar(0x4E2D));  // 1 + 2200 bytes
    Write(ToAnsi(QStringLiteral("[S]\nk=") + value + QStringLiteral("\n")));
    const QString read = TIniFile(file).ReadString(QStringLiteral("S"), QStringLiteral("k"), QString());
    // 2047 minus 1 for 'a' leaves 2046 bytes, exactly 1023 whole characters; the 1024th would need
    // bytes 2048 and 2049.
    EXPECT_EQ(read, value.left(1 + 1023));  // 2047 bytes: 'a' and 1023 whole characters
}

TEST_F(IniFileTest, WritingKeepsOtherLinesAndWritesCp936)
{
    Write("; settings\n[First]\nKeep=1\n\n[Second]\nOld=x\n  ; note\n\n[Third]\nz=9\n");
    TIniFile ini(file);
    // The line is replaced in place and keeps the key's case from the file, Old, not old.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("second"), QStringLiteral("old"), QStringLiteral("新值")));
    // A new key goes after the section's last non-blank line, here the indented comment, before
    // the blank line.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Second"), QStringLiteral("Added"), QStringLiteral("鎔")));
    // A missing section is appended at the end, after one blank line.
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("New"), QStringLiteral("Count"), -3));
    ASSERT_TRUE(ini.WriteBool(QStringLiteral("New"), QStringLiteral("On"), true));
    // CR and LF each become a space, so a\r\nb is stored as a followed by two spaces and b.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("New"), QStringLiteral("Lines"), QStringLiteral("a\r\nb")));
    // Every line of the rewritten file ends in CRLF, even those that were LF only.
    EXPECT_EQ(Read(), ToAnsi(QStringLiteral("; settings\r\n[First]\r\nKeep=1\r\n\r\n[Second]\r\nOld=新值\r\n"
                                            "  ; note\r\nAdded=鎔\r\n\r\n[Third]\r\nz=9\r\n\r\n"
                                            "[New]\r\nCount=-3\r\nOn=1\r\nLines=a  b\r\n")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("NEW"), QStringLiteral("count"), 0), -3);

    ASSERT_TRUE(ini.DeleteKey(QStringLiteral("second"), QStringLiteral("ADDED")));
    // Erasing First also drops the blank line that followed it, as the expected start below shows.
    ASSERT_TRUE(ini.EraseSection(QStringLiteral("first")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Second"), QStringLiteral("Added")));
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Second"), QStringLiteral("Third"), QStringLiteral("New")}));
    EXPECT_TRUE(Read().startsWith(ToAnsi(QStringLiteral("; settings\r\n[Second]\r\nOld=新值\r\n  ; note\r\n\r\n[Third]"))));
}

TEST_F(IniFileTest, WritingCreatesFileAndFolders)
{
    TIniFile ini(dir.filePath(QStringLiteral("a/b/New.ini")));
    // The folders a and b are created on the first write.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("用户"), QStringLiteral("名字"), QStringLiteral("张三")));
    QFile f(ini.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A new file starts with its section header, with no leading blank line.
    EXPECT_EQ(f.readAll(), ToAnsi(QStringLiteral("[用户]\r\n名字=张三\r\n")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("用户"), QStringLiteral("名字"), QString()), QStringLiteral("张三"));
}

TEST_F(IniFileTest, UnwritableFileReportsFailure)
{
    // Setup.ini becomes a plain file, so nothing can be created below it.
    Write("x");
    // A path below a plain file cannot be created.
    TIniFile ini(file + QStringLiteral("/sub.ini"));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
}

TEST_F(IniFileTest, SeesChangesMadeByOthersAtOnce)
{
    TIniFile ini(file);
    for (const char* v : {"1", "2", "3"}) {
        // The same object is read again without reopening it, so each read must see the file as it
        // is now.
        Write(QByteArray("[A]\nk=") + v + "\n");  // same size, same file, rewritten in place
        EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QLatin1String(v));
    }
    ASSERT_TRUE(QFile::remove(file));
    // Once the file is gone the default is returned rather than the last value seen.
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gone")), QStringLiteral("gone"));
}

TEST_F(IniFileTest, Cp936FileReadAndSavedBackIsByteIdentical)
{
    // Holds a comment, backslashes in a value and a blank line, all of which must come through
    // unchanged.
    const QByteArray original = ToAnsi(QStringLiteral("; 设置\r\n[用户]\r\n名字=张三 鎔\r\n路径=C:\\下载\\文件\r\n\r\n"
                                                      "[Main]\r\nCount=3\r\n"));
    Write(original);
    TIniFile ini(file);
    // Every value read is written back as it was read.
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            ASSERT_TRUE(ini.WriteString(section, key, ini.ReadString(section, key, QString())));
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(ini.ReadString(QStringLiteral("用户"), QStringLiteral("名字"), QString()), QStringLiteral("张三 鎔"));
}

// A file that is no INI text to its end is damaged; what our own writes and
// hand edits make is not.
TEST_F(IniFileTest, DamagedIsWhatIsNoIniTextToItsEnd)
{
    // A missing file is not damaged.
    EXPECT_FALSE(TIniFile(file).IsDamaged());  // missing
    // Blank lines, comments, spaced headers and LF-only ends are INI text; a cut final line, NUL
    // bytes, an empty section or key name and binary data are not.
    const std::pair<QByteArray, bool> cases[] = {
        {"", false},
        {"[A]\r\nKey=1\r\n; note\r\n\r\n  [B] \nx = \n", false},
        {ToAnsi(QStringLiteral("[中文]\r\n名字=值\r\n")), false},
        {"[A]\r\nKey=1\r\nKillPo", true},  // cut inside a key
        {QByteArray("[A]\r\nKey=1\0\0\0", 13), true},
        {"[]\r\n", true},
        {"=1\r\n", true},
        {"\x89PNG\r\n\x1a\n", true},
    };
    for (const auto& [bytes, damaged] : cases) {
        Write(bytes);
        EXPECT_EQ(TIniFile(file).IsDamaged(), damaged) << bytes.toStdString();
    }
    QFile::remove(file);
    // A pipe under the name is refused at once rather than waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_TRUE(TIniFile(file).IsDamaged());
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkdir(file));
    // A folder under the file's name is damaged as well.
    EXPECT_TRUE(TIniFile(file).IsDamaged());
}
