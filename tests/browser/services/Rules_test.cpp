// The web services' rules without windows or network.
#include "browser/services/DataUtils.h"
#include "browser/services/ProtocolRules.h"
#include "browser/services/ShareLogs.h"
#include "browser/services/UpdateSession.h"
#include "browser/services/WebDataPoster.h"
#include "browser/services/WebHosts.h"
#include "engine/crypto/AesCipher.h"
#include "platform/AnsiText.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Builds the expected bytes of a plain zlib stream (header, deflate data, Adler-32 trailer) at the
// default level. compressBound sizes the buffer for the worst case, compress2 writes the real
// length back into size, and the array is shrunk to it.
QByteArray Zlib(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), Z_DEFAULT_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

}  // namespace

// The test expects EncodeUrlText to trim the outer spaces, turn the inner space into '+', keep '@'
// and escape the code-page bytes. EncodeUrlParam escapes UTF-8 bytes instead, so the same
// character gives two escapes from one and three from the other.
TEST(WebRules, EncodeUrlTextSendsCodePageBytesTrimmed)
{
    EXPECT_EQ(EncodeUrlText(QStringLiteral("  a b@c  ")), QStringLiteral("a+b@c"));
    // CP936 bytes of 中 are D6 D0 (UTF-8 would be three bytes).
    EXPECT_EQ(EncodeUrlText(QStringLiteral("中")), QStringLiteral("%D6%D0"));
    EXPECT_EQ(EncodeUrlParam(QStringLiteral("中")), QStringLiteral("%E4%B8%AD"));
}

// Unpadded input decodes to as many whole bytes as its bits hold. "QUJDRA" is 6 characters, 36
// bits: 4 whole bytes, 4 bits dropped. "QUJDR" is 30 bits: 3 bytes and 6 spare bits.
TEST(WebRules, DecodeBase64GroupsAndShortEnds)
{
    const struct {
        const char* in;
        QByteArray out;
    } cases[] = {
        {"", QByteArray()},       {"QQ==", "A"},   {"QUI=", "AB"},  {"QUJD", "ABC"},
        {"QUJDRA==", "ABCD"},     {"QUJDRA", "ABCD"},  // no padding: the bytes it holds
        {"QUJDR", "ABC"},         // a lone last character carries no whole byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeBase64Bytes(QByteArray(c.in)), c.out) << c.in;
    // Only checks that text goes through EncodeBase64 and back unchanged, whatever byte encoding
    // lies between.
    EXPECT_EQ(DecodeBase64(EncodeBase64(QStringLiteral("账号12"))), QStringLiteral("账号12"));
}

// Decompression either writes the whole inflated file or throws std::runtime_error and leaves the
// target as it was. Each bad stream is tried against a target that already holds known bytes.
TEST(WebRules, ZlibFilesRoundTripAndBadStreamsKeepTheTarget)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), packed = dir.filePath("packed"), out = dir.filePath("out");
    const QByteArray content = QByteArray("<DL><DT>收藏</DT></DL>\r\n").repeated(200);
    ASSERT_TRUE(qxtest::WriteFileBytes(src, content));
    CompressFileToFile(src, packed);
    EXPECT_EQ(qxtest::ReadFileBytes(packed), Zlib(content));  // a plain zlib stream, no length prefix
    DecompressFileToFile(packed, out);
    EXPECT_EQ(qxtest::ReadFileBytes(out), content);

    // The target's earlier content, which every failed decompression below must leave in place.
    const QByteArray keep = "previous bookmarks";
    ASSERT_TRUE(qxtest::WriteFileBytes(out, keep));
    QByteArray flipped = Zlib(content);
    flipped[flipped.size() - 1] = char(flipped.back() ^ 0x55);  // the Adler-32 no longer matches
    const struct {
        const char* name;
        QByteArray stream;
        // Inflate limit passed to DecompressFileToFile. The bomb's 4 MiB of zeros packs small but
        // inflates past 1 MiB, so it must be refused even though the stream itself is valid.
        qint64 cap;
    } bad[] = {
        {"not zlib", "<html>404</html>", MaxInflatedBytes},
        {"truncated", Zlib(content).chopped(6), MaxInflatedBytes},
        {"bad checksum", flipped, MaxInflatedBytes},
        {"bomb", Zlib(QByteArray(4 * 1024 * 1024, '\0')), 1024 * 1024},
        {"empty", QByteArray(), MaxInflatedBytes},
    };
    // The packed file is rewritten for each case, and the target is checked after each throw, so
    // one case can't hide another's damage.
    for (const auto& b : bad) {
        ASSERT_TRUE(qxtest::WriteFileBytes(packed, b.stream));
        EXPECT_THROW(DecompressFileToFile(packed, out, b.cap), std::runtime_error) << b.name;
        EXPECT_EQ(qxtest::ReadFileBytes(out), keep) << b.name;
    }
}

// ProtocolAction reads the number between "action=" and the next '@', and the upper-case row shows
// scheme and key matching without case. A missing key, an empty or non-numeric value, or a missing
// '@' gives -1. 6 and 18 parse here; whether they open anything is decided elsewhere.
TEST(ProtocolRules, ActionValues)
{
    const struct {
        const char* command;
        int action;
    } cases[] = {
        {"gxbrowserprotocol://action=13@url=http://a/@", 13},
        {"GXBROWSERPROTOCOL://ACTION=1@userid=5@", 1},
        {"gxbrowserprotocol://url=http://a/@", -1},
        {"gxbrowserprotocol://action=@", -1},
        {"gxbrowserprotocol://action=abc@", -1},
        {"gxbrowserprotocol://action=6@", 6},
        {"gxbrowserprotocol://action=18@", 18},
        {"gxbrowserprotocol://action=13", -1},  // no closing "@"
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProtocolAction(QString::fromUtf8(c.command)), c.action) << c.command;
}

TEST(ProtocolRules, OnlyWebAddressesOpen)
{
    const struct {
        const char* url;
        bool open;
    } cases[] = {
        {"http://example.com/a?b=1", true}, {"HTTPS://example.com/", true}, {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},      {"about:blank", false},         {"", false},
        {"gxbrowserprotocol://action=13@", false}, {"http://", false},      {"ftp://example.com/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableWebAddress(QString::fromUtf8(c.url)), c.open) << c.url;
}

// Escapes of non-ASCII UTF-8 become characters, while %40 stays escaped, so it can't be read as
// the '@' that ends a field.
TEST(ProtocolRules, CommandTextUndoesOnlyNonAsciiEscapes)
{
    EXPECT_EQ(CommandTextFromUrl(QStringLiteral("gxbrowserprotocol://action=17@title=%E4%B8%AD%E6%96%87@url=http://a/%40b@")),
              QStringLiteral("gxbrowserprotocol://action=17@title=中文@url=http://a/%40b@"));
}

// OtherIMLink deciphers with OtherIMKey, undoes the Base64, then escapes '&', '=', '<' and '>'
// before putting the id in place of %s. Text that isn't a cipher, or an empty template, gives an
// empty string.
TEST(ProtocolRules, OtherIMLinkDeciphersEscapesAndRefusesGarbage)
{
    const QString cipher = AESEncryptStr(EncodeBase64(QStringLiteral("12345&x=<1>")), OtherIMKey);
    EXPECT_EQ(OtherIMLink(QStringLiteral("tencent://message/?uin=%s&Site=qx"), cipher),
              QStringLiteral("tencent://message/?uin=12345%26x%3D%3C1%3E&Site=qx"));
    EXPECT_EQ(OtherIMLink(QStringLiteral("msnim:chat?contact=%s"), QStringLiteral("not a cipher")), QString());
    EXPECT_EQ(OtherIMLink(QString(), cipher), QString());
    // Enciphered under another key: does not decipher, or gives no usable id.
    const QString other = AESEncryptStr(EncodeBase64(QStringLiteral("777")), QStringLiteral("another key"));
    EXPECT_NE(OtherIMLink(QStringLiteral("x:%s"), other), QStringLiteral("x:777"));
}

// The caption is measured in code-page bytes: 40 one-byte characters are kept whole, and 41 are
// cut to 20 bytes plus "...". That makes the limit 40 bytes and the cut 20.
TEST(ProtocolRules, FavoriteCaptionAndTexts)
{
    EXPECT_EQ(FavoriteItemCaption(QString(40, u'a')), QString(40, u'a'));
    EXPECT_EQ(FavoriteItemCaption(QString(41, u'a')), QString(20, u'a') + "...");
    // 21 Chinese characters are 42 bytes: cut at 10 characters (20 bytes).
    EXPECT_EQ(FavoriteItemCaption(QString(21, u'中')), QString(10, u'中') + "...");
    // RecommendationText puts the title in full-width quotes followed by a full-width colon.
    // AboutPageAddress appends url= and title= escaped as UTF-8, with the space as '+'.
    EXPECT_EQ(RecommendationText(QStringLiteral("标题"), QStringLiteral("http://a/")), QStringLiteral("“标题”：http://a/"));
    EXPECT_EQ(AboutPageAddress(QStringLiteral("http://s/v?"), QStringLiteral("http://a/?q=1 2"), QStringLiteral("中")),
              QStringLiteral("http://s/v?url=http%3A%2F%2Fa%2F%3Fq%3D1+2&title=%E4%B8%AD"));
}

// Each poster kind has its own field list and order, always ending in MessageR, the escaped salted
// MD5 of UserID. OnlineShare sends Data and no URL; '#' becomes %23.
TEST(PosterRules, Bodies)
{
    TPosterFields f;
    f.UserID = QStringLiteral("10001");
    f.UserName = QStringLiteral("演示 一");
    f.URL = QStringLiteral("http://a/b?c=1");
    f.UrlTitle = QStringLiteral("T");
    f.Data = QStringLiteral("http://a/b?c=1");
    f.HeadFile = QStringLiteral("H.JPG");
    f.OtherIM = QStringLiteral("##");
    const QString sig = EncodeUrlParam(SaltedMD5Hex(QStringLiteral("10001")));
    EXPECT_EQ(TWebDataPoster::BuildRequest(TPosterKind::OnlineShare, f),
              QStringLiteral("UserID=10001&UserName=%E6%BC%94%E7%A4%BA+%E4%B8%80&Data=http%3A%2F%2Fa%2Fb%3Fc%3D1"
                             "&UrlTitle=T&HeadFile=H.JPG&OtherIM=%23%23&MessageR=")
                      .toLatin1()
                  + sig.toLatin1());
    EXPECT_TRUE(TWebDataPoster::BuildRequest(TPosterKind::CommentData, f)
                    .startsWith("UserID=10001&UserName=%E6%BC%94%E7%A4%BA+%E4%B8%80&URL=http%3A%2F%2Fa%2Fb%3Fc%3D1&UrlTitle=T&Data="));
    // With an empty id the UserID field adds nothing, so the SupportData body starts at the '&'
    // before URL and is signed with the hash of the empty string. UserName is set but isn't part
    // of this kind.
    f.UserID.clear();
    EXPECT_EQ(TWebDataPoster::BuildRequest(TPosterKind::SupportData, f),
              "&URL=http%3A%2F%2Fa%2Fb%3Fc%3D1&MessageR=" + EncodeUrlParam(SaltedMD5Hex(QString())).toLatin1());
}

// Each test gets a fresh temporary root ending in '/', with onlineshare made under it, because the
// log functions add only the user's directory below it.
class ShareLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fDir.path() + u'/';
        QDir().mkpath(fRoot + "onlineshare");
    }
    QTemporaryDir fDir;
    QString fRoot;
};

// Share and introduce logs are kept apart, one file per user and day. Each entry is a namespace
// attribute holding the Base64 of the page's code-page bytes.
TEST_F(ShareLogTest, PagesAreLoggedPerUserAndDay)
{
    const QString page = QStringLiteral("http://例子.cn/页面?a=1");
    EXPECT_FALSE(IsUrlSharedToday(fRoot, "10001", page));
    AddSharedUrl(fRoot, "10001", page);
    EXPECT_TRUE(IsUrlSharedToday(fRoot, "10001", page));
    EXPECT_FALSE(IsUrlSharedToday(fRoot, "10002", page));
    EXPECT_FALSE(IsUrlIntroducedToday(fRoot, "10001", page));
    // The entry is the Base64 of the CP936 bytes, in a utf-8 file.
    const QByteArray file = qxtest::ReadFileBytes(GetShareLogFileName(fRoot, "10001"));
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << file.constData();
    EXPECT_TRUE(file.contains("xmlns=\"GXURLShare\""));
    EXPECT_TRUE(file.contains(QByteArray("xmlns=\"") + ToAnsi(page).toBase64() + '"')) << file.constData();
    // Another day is another file.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    EXPECT_NE(GetShareLogFileName(fRoot, "10001", tomorrow), GetShareLogFileName(fRoot, "10001"));
    EXPECT_FALSE(UrlLogHasItem(GetShareLogFileName(fRoot, "10001", tomorrow), page));
    // Month and day are not zero-padded: 5 March 2026 gives "2026-3-5". The introduce suffix is
    // spelled "_Intoduced" as the code writes it.
    EXPECT_TRUE(GetShareLogFileName(fRoot, "1", QDate(2026, 3, 5)).endsWith("onlineshare/1/2026-3-5.xml"));
    EXPECT_TRUE(GetIntroduceLogFileName(fRoot, "1", QDate(2026, 3, 5)).endsWith("onlineshare/1/2026-3-5_Intoduced.xml"));
}

// Up- and down-votes share one support log, so any entry answers yes to both IsUrlSupported and
// IsUrlUnSupported.
TEST_F(ShareLogTest, VotesShareOneLogForGood)
{
    AddSupportedUrl(fRoot, "10001", "http://a/");
    EXPECT_TRUE(IsUrlSupported(fRoot, "10001", "http://a/"));
    EXPECT_TRUE(IsUrlUnSupported(fRoot, "10001", "http://a/"));  // an up-vote blocks a down-vote
    EXPECT_FALSE(IsUrlSupported(fRoot, "10001", "http://b/"));
    AddUnSupportedUrl(fRoot, "10001", "http://b/");
    EXPECT_TRUE(IsUrlSupported(fRoot, "10001", "http://b/"));
    EXPECT_TRUE(qxtest::ReadFileBytes(GetSupportLogFileName(fRoot, "10001")).contains("<URLS xmlns=\"GXURLs\""));
}

// A log that doesn't parse counts every page as shared today, so nothing is shared again, and
// AppendUrlLogItem returns false without rewriting it. Without onlineshare, AddSharedUrl leaves
// the disk untouched.
TEST_F(ShareLogTest, DamagedLogCountsEveryPageAndMissingRootWritesNothing)
{
    const QString log = GetShareLogFileName(fRoot, "10001");
    QDir().mkpath(QFileInfo(log).path());
    ASSERT_TRUE(qxtest::WriteFileBytes(log, "<URLShare><Item"));
    EXPECT_TRUE(IsUrlSharedToday(fRoot, "10001", "http://never/"));
    EXPECT_FALSE(AppendUrlLogItem(log, "http://a/"));
    EXPECT_EQ(qxtest::ReadFileBytes(log), QByteArray("<URLShare><Item"));

    ASSERT_TRUE(QDir(fRoot + "onlineshare").removeRecursively());
    AddSharedUrl(fRoot, "10001", "http://a/");
    EXPECT_FALSE(QFileInfo::exists(fRoot + "onlineshare"));  // one level only
}

// LoadHostConfig reads HostConfig, and an unset comment ad host becomes "about:blank".
// LoadUserHostConfig re-reads the comment hosts from UserHostConfig, with defaults when it is
// missing, but keeps the LoginHosts values from HostConfig even where UserHostConfig sets them.
TEST(WebHostRules, LoginReplacesCommentHostsButNeverLoginHosts)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    WriteIniString(root + "HostConfig", "LoginHosts", "LonginHost", "http://hosts/");
    WriteIniString(root + "HostConfig", "OnlineCommentHost", "OnlineAdHost", "http://ad/");
    WriteIniString(root + "HostConfig", "OnlineCommentHost", "SuportHost", "http://up/");
    WriteIniString(root + "HostConfig", "LoginHosts", "RegisterHost", "http://reg/");
    WriteIniString(root + "HostConfig", "LoginHosts", "GetPSWHost", "http://psw/");
    TWebHosts hosts;
    hosts.LoadHostConfig(root);
    EXPECT_EQ(hosts.OnlineAdHost, "http://ad/");
    EXPECT_EQ(hosts.SuportHost, "http://up/");
    EXPECT_EQ(hosts.CommentAdHost, "about:blank");
    hosts.LoadUserHostConfig(root);  // no UserHostConfig: defaults
    EXPECT_EQ(hosts.OnlineAdHost, "about:blank");
    EXPECT_EQ(hosts.SuportHost, QString());
    EXPECT_EQ(hosts.RegisterHost, "http://reg/");
    EXPECT_EQ(hosts.GetPSWHost, "http://psw/");
    WriteIniString(root + "UserHostConfig", "OnlineCommentHost", "WebNoteHost", "http://note/");
    WriteIniString(root + "UserHostConfig", "LoginHosts", "RegisterHost", "http://other/");
    hosts.LoadUserHostConfig(root);
    EXPECT_EQ(hosts.WebNoteHost, "http://note/");
    EXPECT_EQ(hosts.RegisterHost, "http://reg/");
}

// The offered and installed GXBrowserVer are compared as text. The same text gives 1, and any
// other text gives 2, so "1.00", an older "2.0" and a missing installed value all count as new. A
// missing offered value gives 0.
TEST(UpdateRules, VersionsCompareAsText)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    QDir().mkpath(root + "Update");
    const struct {
        const char* offered;
        const char* installed;
        int result;
    } cases[] = {{"2.1", "2.1", 1}, {"2.2", "2.1", 2}, {"1.0", "1.00", 2}, {"2.0", "2.1", 2}, {"", "2.1", 0}, {"2.1", "", 2}};
    for (const auto& c : cases) {
        // Both files are removed each round so one case's values can't carry into the next.
        QFile::remove(root + "Update/Session.ini");
        QFile::remove(root + "Update/Updategrad.ini");
        // With no offered version, Session.ini is still written under another section, so 0 comes
        // from the missing key and not from a missing file.
        if (*c.offered)
            WriteIniString(root + "Update/Session.ini", "Update", "GXBrowserVer", c.offered);
        else
            WriteIniString(root + "Update/Session.ini", "Other", "GXBrowserVer", "9");
        if (*c.installed)
            WriteIniString(root + "Update/Updategrad.ini", "Update", "GXBrowserVer", c.installed);
        EXPECT_EQ(CompareUpdateVersions(root), c.result) << c.offered << " / " << c.installed;
    }
}

// SaveUpdateTabs drops empty and about:blank entries and writes the rest as UTF-8, each followed
// by CRLF. A list of nothing but about:blank leaves nothing to load back.
TEST(UpdateRules, TabsKeptAcrossTheUpdate)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    EXPECT_TRUE(LoadUpdateTabs(root).isEmpty());
    ASSERT_TRUE(SaveUpdateTabs(root, {"http://a/", "about:blank", "", "http://b/中"}));
    EXPECT_EQ(qxtest::ReadFileBytes(root + "RURLSAUpdate"), QByteArray("http://a/\r\nhttp://b/") + QStringLiteral("中").toUtf8() + "\r\n");
    EXPECT_EQ(LoadUpdateTabs(root), (QStringList{"http://a/", QStringLiteral("http://b/中")}));
    ASSERT_TRUE(SaveUpdateTabs(root, {"about:blank"}));
    EXPECT_TRUE(LoadUpdateTabs(root).isEmpty());
}
