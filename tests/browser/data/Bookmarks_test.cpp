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

class BookmarksTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Imports the bytes into <dir>/fav/Bookmarks; returns the tree made there.
    TTree Import(const QByteArray& bytes)
    {
        QDir().mkpath(dir.filePath("in"));
        EXPECT_TRUE(qxtest::WriteFileBytes(dir.filePath("in/book.htm"), bytes));
        TGXImportFavorite imp;
        imp.CurrentFilePath = dir.filePath("in");
        imp.CurrentFileName = "book.htm";
        imp.FavoritesPath = dir.filePath("fav");
        QDir().mkpath(imp.FavoritesPath);
        EXPECT_TRUE(imp.Execute());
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

}  // namespace
