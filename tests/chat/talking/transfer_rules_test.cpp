// The rules of files in the chat window, without a window: texts of the
// block, link commands, receive safety and the block's escaping.
#include "chat/transfer/TransferBlock.h"
#include "chat/transfer/TransferRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TransferRules;

TEST(TransferRulesTest, SizeSpeedAndProgressTexts)
{
    const std::pair<int64_t, const char*> sizes[] = {{0, "0 字节"},          {1, "1 字节"},
                                                     {1024, "1024 字节"},    {1025, "1 KB"},
                                                     {1048576, "1024 KB"},   {1048577, "1.0 MB"},
                                                     {268435456, "256.0 MB"}};
    for (const auto& [size, text] : sizes)
        EXPECT_EQ(SizeText(size), QString::fromUtf8(text)) << size;
    const std::pair<int64_t, const char*> speeds[] = {
        {0, "0 字节/秒"}, {1000, "1000 字节/秒"}, {1001, "1.0 KB/秒"}, {1000000, "1000.0 KB/秒"}, {1000001, "1.0 MB/秒"}};
    for (const auto& [speed, text] : speeds)
        EXPECT_EQ(SpeedText(speed), QString::fromUtf8(text)) << speed;
    // Remainder 10000000 − 500 = 9999500 bytes, and 9999500 / 1024 ≈ 9765.1, shown as "9765 KB".
    // KB values are truncated in the same way, so 2000 bytes shows as "1 KB".
    EXPECT_EQ(ProgressText(500, 10000000, 1001), QStringLiteral("已传输 500 字节，剩余 9765 KB，速度 1.0 KB/秒"));
    // More bytes than announced never shows a negative remainder or over 100%.
    EXPECT_EQ(ProgressText(2000, 1500, 0), QStringLiteral("已传输 1 KB，剩余 0 字节，速度 0 字节/秒"));
    // The percent is clamped to 0–100, a zero total gives 0, and fractions are truncated: 1 of 3
    // gives 33.
    EXPECT_EQ(ProgressPercent(2000, 1500), 100);
    EXPECT_EQ(ProgressPercent(-5, 1500), 0);
    EXPECT_EQ(ProgressPercent(10, 0), 0);
    EXPECT_EQ(ProgressPercent(1, 3), 33);
}

TEST(TransferRulesTest, LinkCommandsFromNavigationTargets)
{
    const QString base = QStringLiteral("file:///opt/qx/");
    struct Case {
        const char* url;
        Command kind;
        const char* id;
    } cases[] = {
        {"about:blankTFAccept_123", Command::TFAccept, "123"},
        {"TFACCEPT_123", Command::TFAccept, "123"},
        {"file:///opt/qx/TFSaveAs_77", Command::TFSaveAs, "77"},
        {"file:///opt/qx/TFSendLeaveFile_9", Command::TFSendLeaveFile, "9"},
        {"ABOUT:BLANKtfdecline_5", Command::TFDecline, "5"},
        {"TFStop_5", Command::TFStop, "5"},
        {"TFCancel_5", Command::TFCancel, "5"},
        {"about:blankPopMenu", Command::PopMenu, "PopMenu"},
        {"PopMenuX", Command::None, "PopMenuX"},
        {"FaceMenu_0123456789abcdef0123456789ABCDEF", Command::FaceMenu, "0123456789abcdef0123456789ABCDEF"},
        {"about:blankFile://_/home/u/a%20b.txt", Command::OpenFile, "/home/u/a b.txt"},
        {"file:///opt/qx/File://_/home/u/a%20b.txt", Command::OpenFile, "/home/u/a b.txt"},
        {"about:blankPath://_/home/u/%E6%96%87.txt", Command::ShowInFolder, "/home/u/文.txt"},
        {"LFAccept_L1", Command::LFAccept, "L1"},
        {"LFSaveAs_L1", Command::LFSaveAs, "L1"},
        {"LFDecline_L1", Command::LFDecline, "L1"},
        {"LFRefused_L1", Command::LFRefused, "L1"},
        {"LFStop_L1", Command::LFStop, "L1"},
        {"LFCancel_L1", Command::LFCancel, "L1"},
        // A bare path is no command: it must not send anything.
        {"file:///etc/passwd", Command::None, "file:///etc/passwd"},
        {"/tmp/x", Command::None, "/tmp/x"},
    };
    // Kind and id are both checked for each case, and the URL is printed with any failure to name
    // the case.
    for (const Case& c : cases) {
        const TLinkCommand cmd = ParseLinkCommand(QString::fromUtf8(c.url), base);
        EXPECT_EQ(cmd.Kind, c.kind) << c.url;
        EXPECT_EQ(cmd.Id, QString::fromUtf8(c.id)) << c.url;
    }
    // A path written by PathLink comes back whole, quotes and percent signs included.
    const QString odd = QStringLiteral("/tmp/a\"onmouseover=x 50%.txt");
    // PathLink and ParseLinkCommand must round-trip: quotes and a literal "50%" survive encoding
    // and decoding unchanged.
    EXPECT_EQ(ParseLinkCommand(PathLink(QStringLiteral("File://"), odd), base).Id, odd);
}

// The extensionless file with the owner's execute bit counts as runnable, so permissions matter as
// well as extensions, and extensions match in any case. At High every file is declined at once, at
// Middle only runnable ones, and at Low none.
TEST(TransferRulesTest, ReceiveSafetyAndUploadLimits)
{
    QTemporaryDir dir;
    const QString script = dir.path() + QStringLiteral("/run-me");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case {
        QString name;
        bool runnable;
    } files[] = {{QStringLiteral("a.txt"), false},     {QStringLiteral("tool.EXE"), true},
                 {QStringLiteral("x.com"), true},      {QStringLiteral("pic.jpg"), false},
                 {QStringLiteral("a.desktop"), true},  {QStringLiteral("b.sh"), true},
                 {QStringLiteral("c.AppImage"), true}, {QStringLiteral("d.jar"), true},
                 {QStringLiteral("e.run"), true},      {script, true}};
    for (const Case& c : files) {
        EXPECT_EQ(IsRunnable(c.name), c.runnable) << qPrintable(c.name);
        EXPECT_TRUE(DeclinedAtOnce(High, c.name));
        EXPECT_EQ(DeclinedAtOnce(Middle, c.name), c.runnable) << qPrintable(c.name);
        EXPECT_FALSE(DeclinedAtOnce(Low, c.name));
    }
    // Upload refusal covers exe, cmd and bat in any case, but not ".com", and not a bare name
    // "exe" that has no dot.
    for (const char* name : {"setup.EXE", "report.CMD", "x.bat"})
        EXPECT_TRUE(RefusedForUpload(QString::fromLatin1(name))) << name;
    for (const char* name : {"report.com", "a.txt", "exe"})
        EXPECT_FALSE(RefusedForUpload(QString::fromLatin1(name))) << name;

    // A picture code is exactly 32 hex digits of either case. Codes of 31 or 33 characters, a
    // traversal path or a quote are all rejected.
    EXPECT_TRUE(IsPictureCode(QStringLiteral("0123456789abcdef0123456789ABCDEF")));
    for (const char* bad : {"0123456789abcdef0123456789abcde", "../../../../etc/passwd0123456789a",
                            "0123456789abcdef0123456789abcd'f", "0123456789abcdef0123456789abcdefa"})
        EXPECT_FALSE(IsPictureCode(QString::fromLatin1(bad))) << bad;
}

TEST(TransferBlockTest, PeerNamesAndPathsCannotLeaveTheirAttributes)
{
    TransferBlock::TBlock b;
    b.ProgramFolder = QStringLiteral("/opt/qx/");
    b.Key = QStringLiteral("42");
    b.Incoming = true;
    b.PeerName = QStringLiteral("<b onclick=x>");
    b.FileName = QStringLiteral("a\"onmouseover=x");
    b.Size = 1025;
    // The links are built from Key, so the accept link must read "TFAccept_42".
    b.ActionLinks = TransferBlock::IncomingFileLinks(b.Key);
    // Neither the peer name nor the file name may open a tag or close an attribute in the HTML. A
    // size of 1025 appears as "(1 KB)".
    const QString html = TransferBlock::RequestBlockHtml(b);
    EXPECT_FALSE(html.contains(QStringLiteral("<b onclick")));
    EXPECT_FALSE(html.contains(QStringLiteral("\"onmouseover")));
    EXPECT_TRUE(html.contains(QStringLiteral("(1 KB)<br>")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"TFAccept_42\"")));

    const QString notice = TransferBlock::ReceivedNotice(b.ProgramFolder, b.PeerName,
                                                         QStringLiteral("/home/u/a\"onmouseover=x"));
    EXPECT_FALSE(notice.contains(QStringLiteral("\"onmouseover")));
    EXPECT_TRUE(notice.contains(QStringLiteral("href=\"./File://_/home/u/a%22onmouseover%3Dx\"")));
}
