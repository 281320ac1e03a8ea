/*
 * Drives the contact features end to end through the ContactsTest fixture: clients log in, issue
 * search, friend-request, blacklist and group calls, and record the engine's callbacks into local
 * variables. Because answers arrive asynchronously, every check of a client's model follows a
 * qxtest::WaitFor on a callback count or flag. fContacts gives direct read access to what the
 * server side stored, so each outcome is checked both in the client's model and in the server's
 * records. Flags such as records are reset before each new request so that a stale answer cannot
 * satisfy the next wait.
 */
#include "ContactsFixture.h"

#include "engine/model/SearchResultRecord.h"
#include "engine/protocol/QuorvixException.h"

namespace {

// One OnAddFriendResponse call, kept in arrival order so the test can address each request's
// answer by its index.
struct Answer {
    QString Login, Message;
    bool Accepted = false;
};

}  // namespace

TEST_F(ContactsTest, SearchPagesThroughTheAccounts)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    // Adds accounts zz00 to zz11: arg(i, 2, 10, '0') pads to two digits, so i = 3 gives "zz03".
    // The padding makes text order match numeric order, which the page checks below rely on.
    for (int i = 0; i < 12; ++i)
        AddAccount(QStringLiteral("zz%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("pw"));
    std::vector<TSearchResultRecord> hits;
    int records = -1, pages = -1, page = -1;
    // records doubles as the arrival flag: a real count is never negative, so -1 means no answer
    // yet.
    a.OnSearchResult = [&](QObject*, int r, int p, int i, const std::vector<TSearchResultRecord>& h) {
        records = r, pages = p, page = i, hits = h;
    };
    // The keyword "ZZ" is upper case while the logins are lower case, so a match here shows the
    // partial search ignores case.
    a.SearchUsers(1, QStringLiteral("ZZ"), 1, 2, 2);  // partial, second page
    ASSERT_TRUE(qxtest::WaitFor([&] { return records >= 0; }));
    // 12 matches on 2 pages with 2 hits on the second page means the first page held ten, zz00 to
    // zz09, which leaves zz10 and zz11 for page 2.
    EXPECT_EQ(records, 12);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(page, 2);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].LoginName, QStringLiteral("zz10"));
    EXPECT_EQ(hits[0].DisplayName, QStringLiteral("zz10的名字"));

    // Reset so that the wait below needs a new answer and does not pass on the previous one.
    records = -1;
    a.SearchUsers(1, QStringLiteral("bob"), 0, 1, 2);  // exact
    ASSERT_TRUE(qxtest::WaitFor([&] { return records >= 0; }));
    ASSERT_EQ(hits.size(), 1u);
    // bob has no session yet; he logs in only further down.
    EXPECT_EQ(hits[0].State, 0);  // bob is not online

    // bob's session is what the online search below must count.
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    (void)b;
    records = -1;
    a.SearchUsers(0, QString(), 0, 1, 2);  // users online now
    ASSERT_TRUE(qxtest::WaitFor([&] { return records >= 0; }));
    // Only alice and bob have sessions; the twelve zz accounts were created but never logged in.
    EXPECT_EQ(records, 2);
}

TEST_F(ContactsTest, FriendRequestsUnderEachValidationTypeBlacklistAndGroups)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& d = LoggedIn(QStringLiteral("dave"), QStringLiteral("pw"));
    TQuorvixClient& g = LoggedIn(QStringLiteral("gina"), QStringLiteral("pw"));
    std::vector<Answer> answers;
    // Each request below waits for this vector to reach its next size, so answers[n] always
    // belongs to the (n+1)th request.
    a.OnAddFriendResponse = [&](QObject*, const QString& l, const QString& m, bool ok) { answers.push_back({l, m, ok}); };
    std::vector<QString> added;
    a.OnAddFriendOK = [&](QObject*, const std::shared_ptr<TQuorvixUser>& u) { added.push_back(u->LoginName); };
    std::vector<std::pair<QString, QString>> asked;
    // Installs one recorder on several clients, so requests reaching dave and gina land in one
    // shared vector in arrival order.
    auto askedOf = [&](TQuorvixClient& c) {
        c.OnAddFriendRequest = [&](QObject*, const QString& l, const QString& m) { asked.push_back({l, m}); };
    };
    askedOf(d);
    askedOf(g);

    // Both calls throw at once, before any answer comes back. The first targets alice herself,
    // written with spaces and in another case, so the check trims and ignores case. The second
    // targets bob, who is already in alice's group "1" (he is moved out of it further down).
    EXPECT_THROW(a.AddFriend(QStringLiteral("1"), QStringLiteral(" ALICE "), QString(), false), EQuorvixException);
    EXPECT_THROW(a.AddFriend(QStringLiteral("1"), QStringLiteral("bob"), QString(), false), EQuorvixException);

    // "0": anyone may add.
    a.AddFriend(QStringLiteral("1"), QStringLiteral("erin"), QStringLiteral("你好"), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 1; }));
    EXPECT_TRUE(answers[0].Accepted);
    EXPECT_TRUE(a.Model().Friends.Contains(QStringLiteral("erin")));
    // erin lands in the group alice named in her request.
    EXPECT_EQ(a.Model().Friends.Find(QStringLiteral("erin"))->GroupID, QStringLiteral("1"));

    // "2": nobody may.
    a.AddFriend(QStringLiteral("1"), QStringLiteral("frank"), QStringLiteral("你好"), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 2; }));
    EXPECT_FALSE(answers[1].Accepted);
    // The refusal carries the service's fixed RefusedByAll text, compared exactly.
    EXPECT_EQ(answers[1].Message, TContactService::RefusedByAll);
    EXPECT_FALSE(a.Model().Friends.Contains(QStringLiteral("frank")));

    // "1": the other side is asked; dave accepts into a group of his own.
    a.AddFriend(QStringLiteral("2"), QStringLiteral("dave"), QStringLiteral("我是爱丽丝"), false);
    // The request is only forwarded to dave; alice gets no answer until dave responds.
    ASSERT_TRUE(qxtest::WaitFor([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0], std::make_pair(QStringLiteral("alice"), QStringLiteral("我是爱丽丝")));
    // dave answers with a group of his own, "5"; each side then keeps the group it chose.
    d.ResponseAddFriend(QStringLiteral("5"), QStringLiteral("alice"), QString(), true);
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 3; }));
    EXPECT_TRUE(answers[2].Accepted);
    EXPECT_EQ(a.Model().Friends.Find(QStringLiteral("dave"))->GroupID, QStringLiteral("2"));
    // dave's model is updated separately from alice's, so it needs a wait of its own.
    EXPECT_TRUE(qxtest::WaitFor([&] { return d.Model().Friends.Contains(QStringLiteral("alice")); }));
    EXPECT_EQ(d.Model().Friends.Find(QStringLiteral("alice"))->GroupID, QStringLiteral("5"));
    // The server records alice's side of the friendship under her chosen group "2", not dave's
    // "5".
    EXPECT_EQ(fContacts->FriendGroup(QStringLiteral("alice"), QStringLiteral("dave")), QStringLiteral("2"));
    // The new friend is online: its state arrives with it.
    EXPECT_TRUE(qxtest::WaitFor([&] { return a.Model().Friends.Find(QStringLiteral("dave"))->State == 1; }));

    // gina refuses with a reason.
    a.AddFriend(QStringLiteral("1"), QStringLiteral("gina"), QStringLiteral("加我"), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return asked.size() == 2; }));
    // gina's reason text is passed through to alice's answer unchanged.
    g.ResponseAddFriend(QStringLiteral("0"), QStringLiteral("alice"), QStringLiteral("不认识"), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 4; }));
    EXPECT_FALSE(answers[3].Accepted);
    EXPECT_EQ(answers[3].Message, QStringLiteral("不认识"));
    EXPECT_FALSE(a.Model().Friends.Contains(QStringLiteral("gina")));

    // dave blacklists alice; after alice deletes him, her next request is refused automatically.
    std::vector<QString> blocked;
    d.OnAddedBlacklists = [&](QObject*, const QString& l) { blocked.push_back(l); };
    // Blacklisting alice also removes her from dave's friends, as the next two checks show.
    d.AddToBlacklist(QStringLiteral("alice"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return blocked.size() == 1; }));
    EXPECT_FALSE(d.Model().Friends.Contains(QStringLiteral("alice")));
    EXPECT_TRUE(d.Model().Blacklist.Contains(QStringLiteral("alice")));
    std::vector<QString> deleted;
    a.OnDelFriendOK = [&](QObject*, const QString&, const QString& l) { deleted.push_back(l); };
    a.DeleteFriend(QStringLiteral("2"), QStringLiteral("dave"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return deleted.size() == 1; }));
    EXPECT_FALSE(a.Model().Friends.Contains(QStringLiteral("dave")));
    // Because of the blacklist, this request is refused by the server without dave being asked.
    a.AddFriend(QStringLiteral("1"), QStringLiteral("dave"), QStringLiteral("再加一次"), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 5; }));
    EXPECT_FALSE(answers[4].Accepted);
    EXPECT_EQ(answers[4].Message, QStringLiteral("被阻止（您在对方的黑名单中）"));
    EXPECT_EQ(asked.size(), 2u);  // dave was never asked

    // Groups: created, renamed, a friend moved into it, deleted.
    QString newId;
    // The group ID is assigned by the server, so the test learns it only from this callback.
    a.OnAddGroupOK = [&](QObject*, const QString& id, const QString&) { newId = id; };
    a.AddGroup(QStringLiteral("家人"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !newId.isEmpty(); }));
    EXPECT_EQ(a.Model().Groups.Find(newId)->Name, QStringLiteral("家人"));
    QString renamed;
    a.OnChangeGroupOK = [&](QObject*, const QString&, const QString& name) { renamed = name; };
    a.RenameGroup(newId, QStringLiteral("亲人"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !renamed.isEmpty(); }));
    EXPECT_EQ(a.Model().Groups.Find(newId)->Name, QStringLiteral("亲人"));
    // Renaming leaves the new group in the last position.
    EXPECT_EQ(a.Model().Groups.IndexOf(newId), a.Model().Groups.Count() - 1);
    bool moved = false;
    // moved becomes true only when both groups match, so a move reported with other groups keeps
    // the wait going until its time-out.
    a.OnMoveFriendOK = [&](QObject*, const QString& from, const QString& to, const QString&) {
        moved = from == QStringLiteral("1") && to == newId;
    };
    // bob sits in group "1", as the refused request at the top of the test showed.
    a.MoveFriend(QStringLiteral("1"), newId, QStringLiteral("bob"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return moved; }));
    EXPECT_EQ(a.Model().Friends.Find(QStringLiteral("bob"))->GroupID, newId);
    QString gone;
    a.OnDelGroupOK = [&](QObject*, const QString& id) { gone = id; };
    a.DeleteGroup(newId);
    ASSERT_TRUE(qxtest::WaitFor([&] { return gone == newId; }));
    EXPECT_FALSE(a.Model().Groups.Contains(newId));

    // What the server keeps shows in the next login's lists.
    a.Logout();
    TQuorvixClient& again = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    EXPECT_TRUE(again.Model().Friends.Contains(QStringLiteral("erin")));
    EXPECT_FALSE(again.Model().Friends.Contains(QStringLiteral("dave")));
    // bob still carries the deleted group's ID: deleting the group did not move him out on the
    // server.
    EXPECT_EQ(again.Model().Friends.Find(QStringLiteral("bob"))->GroupID, newId);
    EXPECT_FALSE(again.Model().Groups.Contains(newId));
}

// Removing a blacklist entry, then a request to an offline user that is stored and delivered when
// he logs in.
TEST_F(ContactsTest, BlacklistRemovalAndRequestsWaitingForAnOfflineUser)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    a.AddToBlacklist(QStringLiteral("gina"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.Model().Blacklist.Contains(QStringLiteral("gina")); }));
    std::vector<QString> removed;
    a.OnRemovedUser = [&](QObject*, const QString& l) { removed.push_back(l); };
    a.RemoveFromBlacklist(QStringLiteral("gina"));
    // The local list is updated at once, before any server answer.
    EXPECT_FALSE(a.Model().Blacklist.Contains(QStringLiteral("gina")));  // at once
    // OnRemovedUser marks the server's answer; only after it is the server's blacklist checked.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !removed.empty(); }));
    EXPECT_FALSE(fContacts->IsBlocked(QStringLiteral("alice"), QStringLiteral("gina")));

    // dave is offline: the request waits and reaches him when his session starts.
    a.AddFriend(QStringLiteral("1"), QStringLiteral("dave"), QStringLiteral("等你上线"), false);
    // The request is stored server-side under dave's login while he has no session.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fContacts->Requests(QStringLiteral("dave")).size() == 1; }));
    // A bare client, so that the handler is attached before login and the stored request delivered
    // at login is not missed.
    TQuorvixClient& d = NewClient();
    std::vector<QString> asked;
    d.OnAddFriendRequest = [&](QObject*, const QString& l, const QString& m) { asked.push_back(l + m); };
    ASSERT_TRUE(LoginAndWait(d, QStringLiteral("dave"), QStringLiteral("pw")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return asked.size() == 1; }));
    // Login and message were joined into one string, so this single check covers both.
    EXPECT_EQ(asked[0], QStringLiteral("alice等你上线"));
    // Adding back someone who asked needs no question of its own.
    bool ok = false;
    d.OnAddFriendResponse = [&](QObject*, const QString&, const QString&, bool accepted) { ok = accepted; };
    // Because alice already asked, dave's request is answered straight away through
    // OnAddFriendResponse and alice is not asked.
    d.AddFriend(QStringLiteral("1"), QStringLiteral("alice"), QString(), true);
    ASSERT_TRUE(qxtest::WaitFor([&] { return ok; }));
    EXPECT_TRUE(d.Model().Friends.Contains(QStringLiteral("alice")));
}
