// The widget-free rules of the contact pages: custom groups, filter
// matching and the contact menu's table.
#include "shell/contacts/ContactMenuRules.h"
#include "shell/contacts/ContactSearch.h"
#include "shell/contacts/GroupMembers.h"

#include <gtest/gtest.h>

TEST(GroupMembers, FirstGroupWinsAndTheIndexFollowsEdits)
{
    TGroupMembers g;
    const int a = g.AddGroup("A", "1"), b = g.AddGroup("B", "2");
    g.AddMember(b, "x");
    g.AddMember(a, "X");  // the same login in another letter case
    EXPECT_EQ(g.GroupOf("x"), a);
    EXPECT_TRUE(g.RemoveMember(a, "x"));
    EXPECT_EQ(g.GroupOf("X"), b);
    // A rename keeps the members; a name taken by another group is refused.
    EXPECT_TRUE(g.RenameGroup(b, "C"));
    EXPECT_FALSE(g.RenameGroup(a, "c"));
    EXPECT_EQ(g[g.IndexOfID("2")].Members, QStringList{"x"});
    g.RemoveGroup(a);
    EXPECT_EQ(g.GroupOf("x"), 0);
    EXPECT_EQ(g.IndexOfID(""), -1);
}

TEST(ContactSearch, PinyinAndLetterCaseMatches)
{
    struct Case {
        const char* name;
        const char* login;
        const char* watchword;
        const char* keyword;
        bool joined;  // the pruning test (fields run together)
        bool match;
    } cases[] = {
        {"张三", "10002", "", "zs", false, true},       // pinyin initials of the name
        {"Q张三", "10003", "", "zs", false, true},      // initials after a letter
        {"Q张三", "10003", "", "QZS", false, false},    // the letter gives no initial
        {"Bob", "zsmith", "", "ZS", false, true},       // login, either case
        {"Bob", "x", "likes ZsH", "zs", false, true},   // signature
        {"Bob", "10002", "", "b10", true, true},        // across fields while pruning
        {"Bob", "10002", "", "b10", false, false},      // not when adding
        {"王五", "10004", "", "ww", false, true},
        {"王五", "10004", "", "zs", false, false},
        {"Ärger", "1", "", "ÄR", false, true},          // non-ASCII letters compare as they are
        {"ärger", "1", "", "ÄR", false, false},
        {"张三", "10002", "", "zs\x01" "1", false, false},  // no match across two initials
        {"张三", "10002", "", "2\x01" "zs", true, false},     // nor from the texts into the initials
    };
    TContactSearchCache cache;
    for (const Case& c : cases) {
        const auto& texts = cache.Get(QString::fromUtf8(c.login), QString::fromUtf8(c.name), QString::fromUtf8(c.watchword));
        EXPECT_EQ(texts.Matches(AsciiUpper(QString::fromUtf8(c.keyword)), c.joined), c.match)
            << c.name << " / " << c.keyword;
        cache.Clear();
    }
}

TEST(ContactSearch, CachedTextsFollowAChangedName)
{
    TContactSearchCache cache;
    EXPECT_FALSE(cache.Get("1", "Bob", "").Matches("ZS", false));
    EXPECT_TRUE(cache.Get("1", "张三", "").Matches("ZS", false));
    EXPECT_EQ(cache.Size(), 1);
    EXPECT_EQ(TrimBlanksAndControls(QString(" \t a b\r\n")), QStringLiteral("a b"));
}

TEST(ContactMenuRules, Table)
{
    using P = TContactMenuPage;
    // Items in order: send, info, history, remark, delete, remove, move, then
    // whether the other-messenger and follow items show.
    struct Row {
        P page;
        int mode;
        bool searching;
        int sel;
        bool employee;
        const char* on;  // "1" per enabled item
    } rows[] = {
        {P::Latests, 0, false, 1, false, "11100001"},
        {P::Latests, 0, false, 2, false, "00000000"},
        {P::Friends, 0, false, 1, false, "11111011"},   // delete, not remove
        {P::Friends, 0, false, 2, false, "00001010"},   // two selected: item actions off
        {P::Group, 0, false, 1, false, "11111111"},     // both delete and remove
        {P::Other, 0, false, 1, false, "11110111"},     // strangers, blacklist: only remove
        {P::Other, 0, true, 1, false, "11110001"},      // filter results: nothing that changes lists
        {P::Friends, 0, false, 0, false, "00000000"},
        {P::MyContacters, 0, false, 0, true, "11111011"},
        {P::MyContacters, 0, true, 0, true, "11110001"},
        {P::MyContacters, 0, false, 0, false, "00000000"},
        {P::MyContacters, 1, false, 0, true, "11110011"},  // enterprise tree: move, no delete or remove
        {P::MyContacters, 1, true, 1, false, "11110001"},
        {P::Group, 1, false, 1, false, "11110111"},        // enterprise group page
    };
    for (const Row& r : rows) {
        TContactMenuInput in;
        in.Page = r.page;
        in.EnterpriseMode = r.mode;
        in.Searching = r.searching;
        in.SelCount = r.sel;
        in.HasEmployee = r.employee;
        const TContactMenuState s = DecideContactMenu(in);
        const bool got[] = {s.SendMessage, s.SeeInformation, s.ShowHistory, s.ChangeRemark, s.DelFriend, s.RemoveUser, s.Group,
                             s.ContactExtras};
        QString text;
        for (bool b : got)
            text += b ? '1' : '0';
        EXPECT_EQ(text.toStdString(), r.on) << "page " << int(r.page) << " mode " << r.mode << " searching " << r.searching
                                            << " sel " << r.sel << " employee " << r.employee;
    }
    // A department (no employee) in the tree gives the contact-management menu.
    TContactMenuInput dept;
    dept.Page = P::MyContacters;
    EXPECT_TRUE(DecideContactMenu(dept).ShowManagerMenu);
    dept.HasEmployee = true;
    EXPECT_FALSE(DecideContactMenu(dept).ShowManagerMenu);
    EXPECT_EQ(DecideContactMenu(dept).GroupCaption, QStringLiteral("移动至(&M)..."));
}
