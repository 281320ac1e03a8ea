/*
 * Tests the browser's address-box rules, typed-address list, search addresses and list of recently
 * closed pages against literal expected values. The AddressRules tests call the rule functions
 * directly with tables of cases. TypedUrlsTest gives each test a fresh registry file in a
 * temporary folder, so nothing saved by one test is seen by the next. Search prefixes are read
 * from a temporary folder, and the recently closed list is saved to a temporary file and reloaded.
 */
#include "browser/data/AddressList.h"
#include "browser/data/RecentClosed.h"
#include "browser/data/SearchRules.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AddressRules, TypedTextBecomesAnAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"example.test", "http://example.test"},
        {"http://example.test/a", "http://example.test/a"},
        {"HTTPS://Example.test", "HTTPS://Example.test"},
        {"about:blank", "about:blank"},
        {"file:///tmp/x.html", "file:///tmp/x.html"},
        {"view-source:http://a.test/", "view-source:http://a.test/"},
        {"gxbrowserprotocol://open", "gxbrowserprotocol://open"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"javascript:alert(1)", "http://javascript:alert(1)"},
        {"http:", "http://http:"},
        {"", "http://"},
    };
    for (const auto& [typed, want] : cases)
        EXPECT_EQ(AddressRules::CompleteUrl(QString::fromUtf8(typed)), QString::fromUtf8(want)) << typed;
    // A blank between words makes search words, while a dot or a slash makes an address.
    EXPECT_TRUE(AddressRules::IsSearchWords(QStringLiteral("天气 预报")));
    EXPECT_FALSE(AddressRules::IsSearchWords(QStringLiteral("example.test")));
    EXPECT_FALSE(AddressRules::IsSearchWords(QStringLiteral("a/b")));
}

TEST(AddressRules, SecureColourAndSearchHintRoom)
{
    EXPECT_TRUE(AddressRules::IsSecureSiteText("https://a.test"));
    EXPECT_FALSE(AddressRules::IsSecureSiteText("HTTPS://a.test"));  // as typed, case counts
    EXPECT_FALSE(AddressRules::IsSecureSiteText("http://a.test"));
    EXPECT_FALSE(AddressRules::IsSecureSiteText(""));
    // Box 600, hint 120: room for (600 - 120 - 15) / 12 = 38.75 bytes.
    const struct {
        QString text;
        int box, hint;
        bool fits;
    } cases[] = {
        {"", 600, 120, true},
        {QString(38, u'a'), 600, 120, true},
        {QString(39, u'a'), 600, 120, false},
        {QString(19, u'天'), 600, 120, true},  // two bytes each
        {QString(20, u'天'), 600, 120, false},
        {"", 240, 120, false},  // the hint would take half the box
        {"", 241, 120, true},
    };
    // At two bytes a character, 19 of 天 take 38 bytes and fit, while 20 take 40 and do not.
    for (const auto& c : cases)
        EXPECT_EQ(AddressRules::SearchHintFits(c.text, c.box, c.hint), c.fits)
            << c.text.size() << " in " << c.box;
}

TEST(AddressRules, DropDownColumnsCountBytes)
{
    // Six pixels a byte; a Chinese character is two bytes and is never split.
    const struct {
        QString text;
        int width;
        QString padded, cut;
    } cases[] = {
        {"abc", 30, "abc  ", "abc"},                      // 18 < 30: two spaces fill the column
        {"abcde", 30, "ab...", "ab..."},                  // 30 is not less than 30: 30/6-3 bytes and "..."
        {"天气", 30, "天气 ", "天气"},                    // four bytes
        {"天气预报", 30, "天...", "天..."},               // two bytes kept, no half character
        {"a天气预报", 30, "a...", "a..."},                // the third byte would split 天
        {"", 6, " ", ""},
        {"abcdef", 12, "...", "..."},                     // 12/6-3 < 0 keeps nothing
    };
    // The two results agree whenever the text is cut; they differ only in the padding blanks added
    // to text that fits.
    for (const auto& c : cases) {
        EXPECT_EQ(AddressRules::PadColumn(c.text, c.width), c.padded) << c.text.toStdString() << " " << c.width;
        EXPECT_EQ(AddressRules::CutColumn(c.text, c.width), c.cut) << c.text.toStdString() << " " << c.width;
    }
    // A plain title gets five leading blanks before it is shown.
    EXPECT_EQ(AddressRules::ItemTitle("天气"), "     天气");
    EXPECT_EQ(AddressRules::ItemTitle("http://a.test/"), "");  // a title that is an address shows nothing
    EXPECT_EQ(AddressRules::ItemTitle(""), "");
}

TEST(AddressRules, KeysOfTheBoxAndItsList)
{
    using AddressRules::AddressKey;
    // Closed list: Down opens it (with or without Alt), Up is eaten, Enter is the box's own.
    auto a = AddressKey(false, Qt::Key_Down, Qt::NoModifier, 0, 3);
    // Down on a closed list opens it and also moves the caret to the end of the text.
    EXPECT_TRUE(a.Handled && a.OpenList && a.CaretToEnd);
    EXPECT_TRUE(AddressKey(false, Qt::Key_Down, Qt::AltModifier, 0, 3).OpenList);
    a = AddressKey(false, Qt::Key_Up, Qt::NoModifier, 1, 3);
    EXPECT_TRUE(a.Handled);
    // Up on a closed list is swallowed without choosing an item.
    EXPECT_EQ(a.Select, -1);
    // Return on a closed list belongs to the box. On an open list, a key such as A is not handled
    // here.
    EXPECT_FALSE(AddressKey(false, Qt::Key_Return, Qt::NoModifier, 0, 3).Handled);
    EXPECT_FALSE(AddressKey(true, Qt::Key_A, Qt::NoModifier, 0, 3).Handled);

    // Open list: Up and Down walk and stop at the ends (the 25th item at most).
    const struct {
        int key, index, count, select;
    } walks[] = {
        {Qt::Key_Down, -1, 3, 0}, {Qt::Key_Down, 0, 3, 1}, {Qt::Key_Down, 2, 3, 2},
        {Qt::Key_Down, 24, 30, 24}, {Qt::Key_Down, 23, 30, 24},
        {Qt::Key_Up, 2, 3, 1},    {Qt::Key_Up, 0, 3, 0},
    };
    for (const auto& w : walks) {
        a = AddressKey(true, w.key, Qt::NoModifier, w.index, w.count);
        // Every walk keeps the list open and puts the caret at the end.
        EXPECT_TRUE(a.Handled && a.CaretToEnd && !a.CloseList);
        EXPECT_EQ(a.Select, w.select) << w.key << " from " << w.index << " of " << w.count;
    }
    // Escape, and Alt with Up or Down, close the list and select the whole text without choosing
    // an item.
    for (auto [key, mods] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()}, {Qt::Key_Down, Qt::AltModifier},
                             {Qt::Key_Up, Qt::AltModifier}}) {
        a = AddressKey(true, key, mods, 1, 3);
        EXPECT_TRUE(a.Handled && a.CloseList && a.SelectAll && !a.SelectedToTop) << key;
        EXPECT_EQ(a.Select, -1);
    }
    a = AddressKey(true, Qt::Key_Return, Qt::NoModifier, 2, 3);
    // Return takes item 2, moves it to the top and reports index 0 as chosen.
    EXPECT_TRUE(a.Handled && a.CloseList && a.SelectAll && a.SelectedToTop);
    EXPECT_EQ(a.Select, 0);
    // Enter with nothing chosen (-1) has nothing to move to the top.
    EXPECT_FALSE(AddressKey(true, Qt::Key_Enter, Qt::NoModifier, -1, 3).SelectedToTop);
}

class TypedUrlsTest : public ::testing::Test {
protected:
    // A new folder is made for each test, so every registry starts empty. reg is declared after
    // dir, so the folder exists before the registry file is named inside it.
    QTemporaryDir dir;
    Registry reg{dir.filePath(QStringLiteral("registry.ini"))};
};

TEST_F(TypedUrlsTest, ListKeepsTwentyFiveNewestFirstWithoutRepeats)
{
    TAddressList list;
    // Thirty addresses are added, five more than the list keeps.
    for (int i = 0; i < 30; ++i)
        list.AddTextToList(QStringLiteral("site%1.test").arg(i), reg);
    EXPECT_EQ(list.AddTextToList(QStringLiteral("  site3.test "), reg), "http://site3.test");
    EXPECT_EQ(list.Items.first(), "http://site3.test");
    EXPECT_EQ(list.Items.count("http://site3.test"), 1);
    EXPECT_EQ(reg.ReadString(AddressRules::kTypedUrlsKey, "Url0"), "http://site3.test");
    // Url1 holds site29, the newest entry before the re-add, so the registry values follow the
    // list order.
    EXPECT_EQ(reg.ReadString(AddressRules::kTypedUrlsKey, "Url1"), "http://site29.test");
    EXPECT_TRUE(reg.ValueExists(AddressRules::kTypedUrlsKey, "Url24"));
    // Url0 to Url24 exist and Url25 does not: at most 25 values are written.
    EXPECT_FALSE(reg.ValueExists(AddressRules::kTypedUrlsKey, "Url25"));

    TAddressList again;
    again.LoadTypedUrls(reg);
    ASSERT_EQ(again.Items.size(), 25);
    // Reloading gives back the saved order.
    EXPECT_EQ(again.Items.mid(0, 3), list.Items.mid(0, 3));

    again.ClearItems(reg);
    EXPECT_TRUE(again.Items.isEmpty());
    EXPECT_TRUE(reg.ValueNames(AddressRules::kTypedUrlsKey).isEmpty());
    again.ClearItems(reg);  // a missing key is no error
    TAddressList empty;
    empty.LoadTypedUrls(reg);
    EXPECT_TRUE(empty.Items.isEmpty());
}

TEST_F(TypedUrlsTest, TextAtLoadFollowsTheChosenSource)
{
    // The blanks around Url0 show that loaded entries are trimmed.
    reg.WriteString(AddressRules::kTypedUrlsKey, "Url0", " http://newest.test ");
    reg.WriteString(AddressRules::kTypedUrlsKey, "Url1", "http://older.test");
    // A home page without a scheme is completed like typed text.
    reg.WriteString(AddressRules::kIEMainKey, "Start Page", "home.test");
    TAddressList list;
    list.LoadTypedUrls(reg);
    list.TextOnShow = "mine.test";
    const std::pair<TTextOnLoad, const char*> cases[] = {
        {TTextOnLoad::IELastVisited, "http://newest.test"},
        {TTextOnLoad::IEHomePage, "http://home.test"},
        {TTextOnLoad::Blank, "http://"},
        {TTextOnLoad::UserDefine, "http://mine.test"},
    };
    for (const auto& [mode, want] : cases) {
        list.TextOnLoad = mode;
        EXPECT_EQ(list.ApplyTextOnLoad(reg), want) << int(mode);
    }
    // Nothing typed yet: the last visited is nothing either.
    TAddressList empty;
    empty.TextOnLoad = TTextOnLoad::IELastVisited;
    EXPECT_EQ(empty.ApplyTextOnLoad(reg), "http://");
    // "about:blank" is kept as it is.
    reg.WriteString(AddressRules::kIEMainKey, "Start Page", "about:blank");
    EXPECT_EQ(empty.ApplyTextOnLoad(reg), "http://");
    empty.TextOnLoad = TTextOnLoad::IEHomePage;
    EXPECT_EQ(empty.ApplyTextOnLoad(reg), "about:blank");
}

TEST(SearchRules, WordsAreEncodedPerEngine)
{
    // Both prefixes point at the same host, so only the encoding of the words differs between the
    // two results.
    const TSearchPrefixes p{QStringLiteral("http://h/baidu?word="), QStringLiteral("http://h/search?q=")};
    // For the same two characters this gives two bytes each, against three each for GoogleAddress
    // on the next line.
    EXPECT_EQ(SearchRules::BaiduAddress(p, QStringLiteral("天气")), "http://h/baidu?word=%CC%EC%C6%F8");
    EXPECT_EQ(SearchRules::GoogleAddress(p, QStringLiteral("天气")), "http://h/search?q=%E5%A4%A9%E6%B0%94");
    // The blank becomes "+" and "&" is percent-encoded, so it cannot split the query.
    EXPECT_EQ(SearchRules::GoogleAddress(p, QStringLiteral("a b&c")), "http://h/search?q=a+b%26c");
}

TEST(SearchRules, PrefixesComeFromSearchConfigWhenItExists)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // With no SearchConfig in the folder, the built-in prefixes are used.
    EXPECT_TRUE(SearchRules::LoadSearchPrefixes(folder).Baidu.endsWith("/baidu?word="));
    EXPECT_TRUE(SearchRules::LoadSearchPrefixes(folder).Google.endsWith("/search?q="));
    ASSERT_TRUE(qxtest::WriteFileBytes(folder + "SearchConfig", "[SearchEngine]\r\ngoogle=http://x/search?q=\r\n"));
    const TSearchPrefixes p = SearchRules::LoadSearchPrefixes(folder);
    EXPECT_EQ(p.Google, "http://x/search?q=");
    // Once the file exists, a key it lacks reads as empty rather than as the built-in value.
    EXPECT_EQ(p.Baidu, "");
}

TEST(RecentClosed, KeepsTwentyNewestFirstAndSurvivesTheFile)
{
    TRecentClosedList list;
    for (int i = 1; i <= 21; ++i)
        list.Add(QStringLiteral("Page %1").arg(i), QStringLiteral("http://p%1.test/").arg(i));
    list.Add(QStringLiteral("Blank"), QStringLiteral("about:blank"));
    // about:blank is not recorded: after it, the count is still 20 and the front is still Page 21.
    ASSERT_EQ(list.Items().size(), 20u);
    EXPECT_EQ(list.Items().front().Caption, "Page 21");
    // Page 1, the oldest of the 21, was dropped to keep 20.
    EXPECT_EQ(list.Items().back().Caption, "Page 2");

    list.Add(QStringLiteral("Page 5"), QStringLiteral("http://p5.test/"));
    EXPECT_EQ(list.Items().size(), 20u);
    // A page already in the list moves to the front instead of being added again, so the count
    // stays 20.
    EXPECT_EQ(list.Items().front().Address, "http://p5.test/");

    QTemporaryDir dir;
    const QString file = dir.filePath("Recently");
    ASSERT_TRUE(list.SaveFile(file));
    TRecentClosedList loaded;
    loaded.LoadFile(file);
    EXPECT_EQ(loaded.Lines(), list.Lines());
    // Each saved line is the caption, " -@- " and the address.
    EXPECT_EQ(loaded.Lines().front(), "Page 5 -@- http://p5.test/");
}

TEST(RecentClosed, SameCaptionWithAnotherAddressIsAPageOfItsOwn)
{
    TRecentClosedList list;
    list.Add(QStringLiteral("Search"), QStringLiteral("http://s.test/?q=old"));
    list.Add(QStringLiteral("Search"), QStringLiteral("http://s.test/?q=new"));
    ASSERT_EQ(list.Items().size(), 2u);
    // Caption and address together identify a page, and the newer one goes first.
    EXPECT_EQ(list.Items().front().Address, "http://s.test/?q=new");
}

TEST(RecentClosed, LongTitlesAreCutOnCharacters)
{
    EXPECT_EQ(TRecentClosedList::CaptionFor(QString(40, u'a')), QString(40, u'a'));
    // Up to 40 bytes are kept whole; 41 are cut to 20 bytes followed by "...".
    EXPECT_EQ(TRecentClosedList::CaptionFor(QString(41, u'a')), QString(20, u'a') + "...");
    // 21 double-byte characters: 42 bytes, cut to 10 characters (20 bytes).
    EXPECT_EQ(TRecentClosedList::CaptionFor(QString(21, QChar(0x5929))), QString(10, QChar(0x5929)) + "...");
}

}  // namespace
