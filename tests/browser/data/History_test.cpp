#include "browser/data/HistoryFile.h"
#include "support/TestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    EXPECT_EQ(item.namespaceURI(), "http://a.test/");
    EXPECT_EQ(item.text(), "http://a.test/");
    EXPECT_EQ(item.attribute("NavTime"), "2024-3-12 09:05");
    EXPECT_EQ(HistoryFile::ReadTitle(file, "http://a.test/"), "A");
    EXPECT_EQ(HistoryFile::ReadTitle(file, "http://other.test/"), "");
}

TEST_F(HistoryFileTest, RevisitMovesTheItemToTheEndWithNewTitleAndTime)
{
    ASSERT_TRUE(HistoryFile::SaveHistory(
        file, {{"A", "http://a.test/", "2024-3-10 10:00"}, {"B", "http://b.test/", "2024-3-10 10:01"}}, today));
    ASSERT_TRUE(HistoryFile::SaveHistory(
        file, {{"A2", "http://a.test/", "2024-3-12 11:00"}, {"C", "http://c.test/?x=1&y=<2>", "2024-3-12 11:01"}},
        today));
    const auto rows = All();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].URL, "http://b.test/");
    EXPECT_EQ(rows[1].URL, "http://a.test/");
    EXPECT_EQ(rows[1].Title, "A2");
    EXPECT_EQ(rows[1].Time, "2024-3-12 11:00");
    EXPECT_EQ(rows[2].URL, "http://c.test/?x=1&y=<2>");
}

TEST_F(HistoryFileTest, PruningRemovesWeekOldItemsFromTheFrontOnly)
{
    ASSERT_TRUE(HistoryFile::SaveHistory(file,
                                         {{"seven", "http://7.test/", "2024-3-5 08:00"},
                                          {"no space", "http://n.test/", "2024-3-5"},
                                          {"six", "http://6.test/", "2024-3-6 08:00"},
                                          {"old behind new", "http://old.test/", "2024-1-1 08:00"}},
                                         QDate(2024, 3, 6)));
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
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {}, today));
    EXPECT_EQ(All().size(), 2u);
}

TEST_F(HistoryFileTest, DamagedFileIsMovedAsideAndHistoryGoesOn)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(file, "<History xmlns=\"GXHistory\"><Item"));
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"A", "http://a.test/", "2024-3-12 09:05"}}, today));
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bad"), "<History xmlns=\"GXHistory\"><Item");
    ASSERT_EQ(All().size(), 1u);
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"B", "http://b.test/", "2024-3-12 09:06"}}, today));
    EXPECT_EQ(All().size(), 2u);
}

}  // namespace
