#include "browser/data/BookmarkExport.h"
#include "browser/data/BookmarkImport.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using TTree = std::map<std::string, std::string>;  // relative path -> URL ("" for a folder), UTF-8

TTree ReadTree(const QString& root)
{
    TTree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        tree[rel.toStdString()] =
            it.fileInfo().isDir()
                ? std::string()
                : TIniFile(path).ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), "?").toStdString();
    }
    return tree;
}

QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

class BookmarksTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Writes the bytes as a bookmark file and imports it into <dir>/fav/Bookmarks.
    bool Execute(const QByteArray& bytes, bool mirror = false)
    {
        QDir().mkpath(dir.filePath("in"));
        EXPECT_TRUE(qxtest::WriteFileBytes(dir.filePath("in/book.htm"), bytes));
        TGXImportFavorite imp;
        imp.CurrentFilePath = dir.filePath("in");
        imp.CurrentFileName = "book.htm";
        imp.FavoritesPath = dir.filePath("fav");
        imp.Mirror = mirror;
        QDir().mkpath(imp.FavoritesPath);
        return imp.Execute();
    }
    // Imports the bytes; returns the tree made.
    TTree Import(const QByteArray& bytes)
    {
        EXPECT_TRUE(Execute(bytes));
        return ReadTree(dir.filePath("fav/Bookmarks"));
    }
    void Shortcut(const QString& rel, const QString& url)
    {
        const QString path = dir.filePath("src/" + rel);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(TIniFile(path).WriteString("InternetShortcut", "URL", url));
    }
};

const TTree kChromiumTree = {
    {"Bookmarks bar", ""},
    {"Bookmarks bar/Example & Co.gxl", "https://example.test/"},
    {"Bookmarks bar/新闻", ""},
    {"Bookmarks bar/新闻/天气 预报.gxl", "http://news.test/a?x=1&y=2"},
    {"Files.gxl", "ftp://files.test/pub/"},
};

TEST_F(BookmarksTest, ChromiumExportInEveryEncodingAndLineEnd)
{
    const QByteArray utf8 = qxtest::ReadFileBytes(qxtest::FixturePath("bookmarks/chromium.html"));
    ASSERT_FALSE(utf8.isEmpty());
    QByteArray gbk = ToAnsi(QString::fromUtf8(utf8));
    gbk.replace("; charset=UTF-8", "");
    QByteArray crlf = utf8;
    crlf.replace("\n", "\r\n");
    QByteArray noCharset = utf8;
    noCharset.replace("; charset=UTF-8", "");
    const std::pair<const char*, QByteArray> cases[] = {
        {"utf-8 with charset, LF", utf8},
        {"utf-8 with charset, CRLF", crlf},
        {"utf-8 with byte-order mark, no charset", "\xEF\xBB\xBF" + noCharset},
        {"gbk", gbk},
        {"utf-16 little-endian with mark", Utf16(QString::fromUtf8(noCharset), true)},
        {"utf-16 big-endian with mark", Utf16(QString::fromUtf8(noCharset), false)},
    };
    for (const auto& [name, bytes] : cases) {
        QDir(dir.filePath("fav")).removeRecursively();
        EXPECT_EQ(Import(bytes), kChromiumTree) << name;
    }
}

TEST_F(BookmarksTest, FirefoxExportKeepsOnlyWebAnchorsAndDecodesReferences)
{
    const TTree want = {
        {"Mozilla", ""},
        {"Mozilla/Q&A- -help--.gxl", "https://a.test/?q=1&r=2"},
        {"Bookmarks Toolbar", ""},
        {"Bookmarks Toolbar/Tool -1-.gxl", "http://tool.test/"},
    };
    EXPECT_EQ(Import(qxtest::ReadFileBytes(qxtest::FixturePath("bookmarks/firefox.html"))), want);
}

TEST_F(BookmarksTest, LastLineDotFoldersAndUrlEndingsAreHandled)
{
    const TTree want = {
        {"Top.gxl", "http://top.test/"},
        {"-", ""},
        {"-/Dots- why-.gxl", "http://dots.test/"},
        {"Last.gxl", "http://last.test/"},
    };
    EXPECT_EQ(Import(qxtest::ReadFileBytes(qxtest::FixturePath("bookmarks/ours-ends-in-bookmark.htm"))), want);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("fav/Dots- why-.gxl")));
}

TEST_F(BookmarksTest, GreaterThanInsideAQuotedAttributeDoesNotEndTheTag)
{
    const QByteArray body =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<DL><p>\n"
        "<DT><A HREF=\"http://b/</script>\" ADD_DATE=\"1\">Bee</A>\n"
        "<DT><A HREF='http://c/a>b' ICON=\"x>y\">Cee</A>\n"
        "<DT><A HREF=\"http://d/\">Don't > stop</A>\n"
        "<DT><H3 ADD_DATE=\"2>1\">Fold</H3>\n<DL><p>\n<DT><A HREF=\"http://e/\">In</A>\n</DL><p>\n"
        "</DL><p>\n";
    const TTree want = {
        {"Bee.gxl", "http://b/</script>"},
        {"Cee.gxl", "http://c/a>b"},
        {"Don't - stop.gxl", "http://d/"},
        {"Fold", ""},
        {"Fold/In.gxl", "http://e/"},
    };
    EXPECT_EQ(Import(body), want);
}

TEST_F(BookmarksTest, ExportWritesTheFormatAndEscapes)
{
    Shortcut("A/a.url", "http://a.test/?x=1&y=\"2\"");
    Shortcut("A/B/b.gxl", "http://b.test/");
    Shortcut("top <1>.gxl", "http://top.test/");
    Shortcut("A/note.txt", "http://ignored.test/");
    ASSERT_TRUE(qxtest::WriteFileBytes(dir.filePath("src/nourl.gxl"), "[InternetShortcut]\r\n"));
    QDir().mkpath(dir.filePath("out"));
    TGXExportFavorite exp;
    exp.FavoritesPath = dir.filePath("src");
    exp.TargetPath = dir.filePath("out");
    QString message;
    exp.OnSuccess = [&](const QString& m) { message = m; };
    ASSERT_TRUE(exp.Execute());
    EXPECT_EQ(message, "Your favorites have been successfully exported to " + dir.filePath("out/newbook.htm"));
    const QString text = FromAnsi(qxtest::ReadFileBytes(dir.filePath("out/newbook.htm")));
    QStringList lines = text.split("\r\n");
    for (QString& l : lines)
        l.replace(QRegularExpression(" (ADD_DATE|LAST_VISIT|LAST_MODIFIED)=\"\\d+\""), "");
    const QStringList want = {
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>", "<!-- This is an automatically generated file.",
        "It will be read and overwritten.", "Do Not Edit! -->", "", "<TITLE>Bookmarks</TITLE>", "<H1>Bookmarks</H1>",
        "", "<DL><P>",
        "    <DT><A HREF=\"no path\">nourl</A><BR>",
        "    <DT><A HREF=\"http://top.test/\">top &lt;1&gt;</A><BR>",
        "", "    <DT><H3 FOLDED>A</H3>", "    <DL><P>",
        "        <DT><A HREF=\"http://a.test/?x=1&amp;y=&quot;2&quot;\">a</A><BR>",
        "", "        <DT><H3 FOLDED>B</H3>", "        <DL><P>",
        "            <DT><A HREF=\"http://b.test/\">b</A><BR>",
        "        </DL><P>", "", "    </DL><P>", "", "", "</DL><P>", ""};
    EXPECT_EQ(lines, want);

    exp.TargetPath = dir.filePath("missing");
    EXPECT_FALSE(exp.Execute());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST_F(BookmarksTest, ExportThenImportKeepsTheTree)
{
    Shortcut("Y/Z/A/deep.gxl", "http://deep.test/");
    Shortcut("Z/A/za.gxl", "http://za.test/");
    Shortcut("Z/z.gxl", "http://z.test/?a=1&b=<2>");
    Shortcut("Y/y.url", "http://y.test/");
    Shortcut("天气.gxl", "http://tq.test/");
    QDir().mkpath(dir.filePath("src/Empty"));
    const TTree source = ReadTree(dir.filePath("src"));
    EXPECT_EQ(Import(TGXExportFavorite::BookmarkBytes(dir.filePath("src"))), [&] {
        TTree t;
        for (const auto& [rel, url] : source)
            t[rel.ends_with(".url") ? rel.substr(0, rel.size() - 4) + ".gxl" : rel] = url;
        return t;
    }());
}

TEST(BookmarkText, ReferencesAndNames)
{
    EXPECT_EQ(DecodeBookmarkText("Q&amp;A &lt;b&gt; &quot;x&quot; &#39;y&#x27; &NBSP;&unknown; &#0;"),
              "Q&A <b> \"x\" 'y'  &unknown; &#0;");
    EXPECT_EQ(CleanBookmarkName(".."), "-");
    EXPECT_EQ(CleanBookmarkName("."), "-");
    EXPECT_EQ(CleanBookmarkName("a/b\\c:d*e?f\"g<h>i|j"), "a-b-c-d-e-f-g-h-i-j");
    const QString longName(100, QChar(0x5929));  // 300 UTF-8 bytes
    EXPECT_EQ(CleanBookmarkName(longName), QString(85, QChar(0x5929)));
}

// The tree a start unpacks is mirrored: what is already right is not
// written again, what changed is, and what the file no longer holds goes.
TEST_F(BookmarksTest, MirrorWritesOnlyWhatChanged)
{
    const QByteArray file = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                            "<DT><H3>News</H3>\n<DL><p>\n"
                            "<DT><A HREF=\"http://same.test/\">Same</A>\n"
                            "<DT><A HREF=\"http://new-url.test/\">Moved</A>\n"
                            "</DL><p>\n"
                            "<DT><A HREF=\"http://top.test/\">Top</A>\n"
                            "</DL><p>\n";
    const QString base = dir.filePath("fav/Bookmarks");
    QDir().mkpath(base + "/News");
    QDir().mkpath(base + "/Gone/Deeper");
    const auto shortcut = [](const QString& url) { return "[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n"; };
    ASSERT_TRUE(qxtest::WriteFileBytes(base + "/News/Same.gxl", shortcut("http://same.test/")));
    ASSERT_TRUE(qxtest::WriteFileBytes(base + "/News/Moved.gxl", shortcut("http://old-url.test/")));
    ASSERT_TRUE(qxtest::WriteFileBytes(base + "/Stale.gxl", shortcut("http://stale.test/")));
    ASSERT_TRUE(qxtest::WriteFileBytes(base + "/Gone/Deeper/Old.gxl", shortcut("http://old.test/")));
    // An old time stamp on every file shows which ones were written again.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const QString& f : {base + "/News/Same.gxl", base + "/News/Moved.gxl"}) {
        QFile h(f);
        ASSERT_TRUE(h.open(QIODevice::ReadWrite));
        ASSERT_TRUE(h.setFileTime(old, QFileDevice::FileModificationTime));
    }

    ASSERT_TRUE(Execute(file, true));
    const TTree want = {
        {"News", ""},
        {"News/Same.gxl", "http://same.test/"},
        {"News/Moved.gxl", "http://new-url.test/"},
        {"Top.gxl", "http://top.test/"},
    };
    EXPECT_EQ(ReadTree(base), want);
    EXPECT_EQ(QFileInfo(base + "/News/Same.gxl").lastModified(), old) << "an unchanged shortcut was written again";
    EXPECT_NE(QFileInfo(base + "/News/Moved.gxl").lastModified(), old);
}

// A file in an encoding the browser cannot read is no bookmark file: the
// import fails rather than showing an empty list that a save would keep.
TEST_F(BookmarksTest, UnreadableFileIsNoBookmarkFile)
{
    const QString text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"http://a.test/\">A</A>\n</DL>\n";
    const QByteArray noMark = Utf16(text, true).mid(2);
    const std::pair<const char*, QByteArray> cases[] = {
        {"utf-16 without a mark", noMark},
        {"no list at all", "just some text"},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(Execute(bytes)) << name;
    EXPECT_TRUE(TGXImportFavorite::IsBookmarkText("<dl>\n</dl>"));  // an empty list is a bookmark file
}

}  // namespace
