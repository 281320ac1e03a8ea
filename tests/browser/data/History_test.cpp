/*
 * Exercises three parts of the history: HistoryFile reads and saves the XML file, THistoryIndex
 * keeps addresses in memory for look-ups, and THistoryWriter queues saves and removals on its own
 * thread. The file tests save with a fixed "today", so pruning gives the same result on every run,
 * and they read every record back in file order, oldest first. Records are built as title, address
 * and time, with the time written as year-month-day without leading zeros and a 24-hour clock.
 */
#include "browser/data/HistoryFile.h"
#include "browser/data/HistoryIndex.h"
#include "browser/data/HistoryWriter.h"
#include "support/TestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class HistoryFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("History.xml"));
    const QDate today{2024, 3, 12};

    std::vector<THistoryRec> All() const { return HistoryFile::ReadAll(file); }
};

TEST_F(HistoryFileTest, NewFileHasNamespacedRootAndItemsKeyedByAddress)
{
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"A", "http://a.test/", "2024-3-12 09:05"}}, today));
    const QByteArray bytes = qxtest::ReadFileBytes(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << bytes.constData();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes, true));
    EXPECT_EQ(doc.documentElement().localName(), "History");
    EXPECT_EQ(doc.documentElement().namespaceURI(), "GXHistory");
    const QDomElement item = doc.documentElement().firstChildElement();
    EXPECT_EQ(item.localName(), "Item");
    // Each item's namespace URI is its own address, which also appears as the item's text, and the
    // title is read back through ReadTitle.
    EXPECT_EQ(item.namespaceURI(), "http://a.test/");
    EXPECT_EQ(item.text(), "http://a.test/");
    EXPECT_EQ(item.attribute("NavTime"), "2024-3-12 09:05");
    EXPECT_EQ(HistoryFile::ReadTitle(file, "http://a.test/"), "A");
    // An address that is not in the file gives an empty title rather than a failure.
    EXPECT_EQ(HistoryFile::ReadTitle(file, "http://other.test/"), "");
}

TEST_F(HistoryFileTest, RevisitMovesTheItemToTheEndWithNewTitleAndTime)
{
    ASSERT_TRUE(HistoryFile::SaveHistory(
        file, {{"A", "http://a.test/", "2024-3-10 10:00"}, {"B", "http://b.test/", "2024-3-10 10:01"}}, today));
    // A revisited address leaves its old place: the file then holds B, A, C in visit order, oldest
    // first, and A carries the newer title and time.
    ASSERT_TRUE(HistoryFile::SaveHistory(
        file, {{"A2", "http://a.test/", "2024-3-12 11:00"}, {"C", "http://c.test/?x=1&y=<2>", "2024-3-12 11:01"}},
        today));
    const auto rows = All();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].URL, "http://b.test/");
    EXPECT_EQ(rows[1].URL, "http://a.test/");
    EXPECT_EQ(rows[1].Title, "A2");
    EXPECT_EQ(rows[1].Time, "2024-3-12 11:00");
    // The ampersand and the angle brackets survive a round trip through the XML.
    EXPECT_EQ(rows[2].URL, "http://c.test/?x=1&y=<2>");
}

TEST_F(HistoryFileTest, PruningRemovesWeekOldItemsFromTheFrontOnly)
{
    // Saved as of 3-6, when no item is a week old yet, so all four are written.
    ASSERT_TRUE(HistoryFile::SaveHistory(file,
                                         {{"seven", "http://7.test/", "2024-3-5 08:00"},
                                          {"no space", "http://n.test/", "2024-3-5"},
                                          {"six", "http://6.test/", "2024-3-6 08:00"},
                                          {"old behind new", "http://old.test/", "2024-1-1 08:00"}},
                                         QDate(2024, 3, 6)));
    // An empty save as of 3-12 only prunes. The 3-5 items are seven days back and go, with or
    // without a time. The 3-6 item is six days back and stays, and pruning stops there, so the
    // 2024-1-1 item behind it is kept.
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {}, today));
    const auto rows = All();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].URL, "http://6.test/");
    EXPECT_EQ(rows[1].URL, "http://old.test/");
}

TEST_F(HistoryFileTest, UnreadableDateEndsPruning)
{
    ASSERT_TRUE(HistoryFile::SaveHistory(
        file, {{"bad", "http://bad.test/", "yesterday 08:00"}, {"old", "http://old.test/", "2020-1-1 08:00"}}, today));
    // An unreadable date at the front stops pruning at once, so the 2020 item behind it also
    // stays.
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {}, today));
    EXPECT_EQ(All().size(), 2u);
}

TEST_F(HistoryFileTest, DamagedFilesAreSetAsideNumberedAndHistoryGoesOn)
{
    // Cut off inside an element, this file cannot be parsed, so the save moves it to .bak and
    // starts a new history.
    ASSERT_TRUE(qxtest::WriteFileBytes(file, "<History xmlns=\"GXHistory\"><Item"));
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"A", "http://a.test/", "2024-3-12 09:05"}}, today));
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak"), "<History xmlns=\"GXHistory\"><Item");
    ASSERT_EQ(All().size(), 1u);
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"B", "http://b.test/", "2024-3-12 09:06"}}, today));
    EXPECT_EQ(All().size(), 2u);
    // A second damage, found when the history is read at the start, keeps the
    // first copy and takes the next number.
    ASSERT_TRUE(qxtest::WriteFileBytes(file, "<NotHistory/>"));
    // Reading finds the wrong root element, moves the file aside and returns an empty history,
    // leaving no file under the name.
    EXPECT_TRUE(All().empty());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak"), "<History xmlns=\"GXHistory\"><Item");
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak2"), "<NotHistory/>");
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"C", "http://c.test/", "2024-3-12 09:07"}}, today));
    ASSERT_EQ(All().size(), 1u);
    EXPECT_EQ(All()[0].URL, "http://c.test/");
    // A pipe under the name is refused at once rather than waited on.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_TRUE(All().empty());
    EXPECT_TRUE(HistoryFile::ReadTitle(file, QStringLiteral("http://c.test/")).isEmpty());
}

// A title with a character XML does not allow must not cost the history.
TEST_F(HistoryFileTest, TitlesWithCharactersXmlForbidsKeepTheFileReadable)
{
    // Vertical tab, U+FFFF and a lone surrogate are outside XML's character set and are dropped,
    // while the tab is allowed and kept.
    const QString title = QString("a") + QChar(0x0B) + "b" + QChar(0xFFFF) + QChar(0xD800) + "c\tend";
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{title, "http://a.test/", "2024-3-12 09:05"}}, today));
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"B", "http://b.test/", "2024-3-12 09:06"}}, today));
    const auto rows = All();
    ASSERT_EQ(rows.size(), 2u) << qxtest::ReadFileBytes(file).toStdString();
    EXPECT_EQ(rows[0].Title, "abc\tend");
    // No .bak file means the second save read the first file without finding damage.
    EXPECT_FALSE(QFileInfo::exists(file + ".bak"));
}

TEST(HistoryIndex, MergeMovesKnownAddressesToTheNewestPlace)
{
    THistoryIndex index;
    index.Load({{"A", "http://a/", "t"}, {"B", "http://b/", "t"}, {"C", "http://c/", "t"}});
    index.Merge({{"A2", "http://a/", "t"}, {"D", "http://d/", "t"}});
    // Both lists are given oldest first, so after the merge d is newest, then a, moved up from the
    // oldest place, then c and b.
    EXPECT_EQ(index.NewestFirst(), QStringList({"http://d/", "http://a/", "http://c/", "http://b/"}));
    EXPECT_EQ(index.Title("http://a/"), "A2");
    EXPECT_EQ(index.Title("http://x/"), "");
    // The merged a replaces its entry rather than adding a new one, so four addresses remain.
    EXPECT_EQ(index.Count(), 4);
    index.Clear();
    EXPECT_TRUE(index.NewestFirst().isEmpty());
    EXPECT_EQ(index.Title("http://a/"), "");
}

// The completion's look-up: case aside, newest first, as many as asked for,
// found through the addresses' pieces but only where the whole text is.
TEST(HistoryIndex, FindListsNewestMatchesOfTheWholeTextCaseAside)
{
    THistoryIndex index;
    index.Load({{"", "http://abcz.test/Alpha", "t"},
                {"", "http://zbcd.test/alpha", "t"},
                {"", "http://x.test/ÄÖ", "t"},
                {"", "http://y.test/other", "t"}});
    index.Merge({{"", "http://abcz.test/Alpha", "t"}});  // revisited: newest now
    const std::pair<QString, QStringList> cases[] = {
        {"ALPHA", {"http://abcz.test/Alpha", "http://zbcd.test/alpha"}},
        {"äö", {"http://x.test/ÄÖ"}},
        {"abcd", {}},  // each piece is somewhere, the whole text nowhere
        {"t", {"http://abcz.test/Alpha", "http://y.test/other", "http://x.test/ÄÖ", "http://zbcd.test/alpha"}},
        {"qqq", {}},
        {"", {}},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(index.Find(text, 25), want) << text.toStdString();
    // The limit keeps the newest matches: two of the four addresses that contain "test".
    EXPECT_EQ(index.Find("test", 2), QStringList({"http://abcz.test/Alpha", "http://y.test/other"}));
    // Addresses in the third argument are skipped before the limit counts, so the next two newest
    // come back.
    EXPECT_EQ(index.Find("test", 2, {"http://abcz.test/Alpha"}), QStringList({"http://y.test/other", "http://x.test/ÄÖ"}));

    // Thousands of revisits leave one address, found once.
    for (int i = 0; i < 10000; ++i)
        index.Merge({{QString::number(i), "http://y.test/other", "t"}});
    EXPECT_EQ(index.Count(), 4);
    EXPECT_EQ(index.Find("other", 25), QStringList{"http://y.test/other"});
    // The title from the last merge wins.
    EXPECT_EQ(index.Title("http://y.test/other"), "9999");
    EXPECT_EQ(index.NewestFirst().size(), 4);
}

// Writes go on a thread of their own, in the order they were asked for.
TEST_F(HistoryFileTest, WriterKeepsTheOrderOfSavesAndRemovals)
{
    {
        THistoryWriter writer(file);
        writer.Save({{"A", "http://a.test/", "2024-3-12 09:05"}});
        writer.Save({{"B", "http://b.test/", "2024-3-12 09:06"}});
        // Remove falls between the saves, so it clears A and B but not C, as the single row below
        // shows.
        writer.Remove();
        writer.Save({{"C", "http://c.test/", "2024-3-12 09:07"}});
    }  // the writer finishes its jobs before it goes
    const auto rows = All();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Title, "C");
}

}  // namespace
