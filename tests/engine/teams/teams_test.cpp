#include "TeamsFixture.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"

namespace {

// Team member lists are newline-separated strings; splitting with SkipEmptyParts turns
// "alice\nbob\n" into two entries, so a trailing newline does not count as a member.
QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace

TEST_F(TeamsTest, CreateJoinUnderEachPolicyMessageQuitAndDisband)
{
    LoginThree();
    // A creates a team that a manager must approve, with B in it.
    int32_t id = 0;
    // The result callback fires on A; besides checking the outcome it keeps the new team's id for
    // every later step.
    A->OnCreateTeamResult = [&](QObject*, const QString& caption, bool created, int teamID, const QString&) {
        EXPECT_EQ(caption, QStringLiteral("项目组"));
        EXPECT_TRUE(created);
        // The asker may open the team's window at once: its record is there.
        EXPECT_TRUE(A->FindTeam(teamID));
        // id stays 0 until this result arrives, so "id != 0" in the wait below also means "the
        // create result has come back".
        id = teamID;
    };
    int bJoined = 0;
    B->OnJoinedTeam = [&](QObject*, const std::shared_ptr<TQuorvixTeam>&) { ++bJoined; };
    int aJoined = 0;
    A->OnJoinedTeam = [&](QObject*, const std::shared_ptr<TQuorvixTeam>&) { ++aJoined; };
    // false keeps the team permanent (the temporary conversation further down passes true), and 1
    // is the policy under which C's later join waits for a manager's answer.
    A->CreateTeam(QStringLiteral("项目组"), QStringLiteral("公告"), QStringLiteral("介绍"), {QStringLiteral("bob")},
                  false, 1);
    // The create result, B's join event, A's listing and the record's details arrive separately,
    // so all four are waited for; the non-empty caption shows A's record has been filled in.
    ASSERT_TRUE(qxtest::WaitFor([&] { return id != 0 && bJoined == 1 && Listed(*A, id) && !A->FindTeam(id)->Caption.isEmpty(); }));
    EXPECT_EQ(aJoined, 0);  // the creator's record came with the create result
    auto teamA = A->FindTeam(id);
    // The creator comes first in the member list, followed by the invited logins in the order
    // given.
    EXPECT_EQ(Lines(teamA->Members), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    EXPECT_EQ(teamA->Creator, QStringLiteral("alice"));
    EXPECT_TRUE(teamA->IsManager(QStringLiteral("alice")));
    EXPECT_EQ(B->FindTeam(id)->CallBoard, QStringLiteral("公告"));

    // C asks; the manager sees the request and approves it.
    QString asked;
    A->OnJoinTeamRequest = [&](QObject*, const std::shared_ptr<TQuorvixTeam>& t, const QString& login, const QString& tag) {
        EXPECT_EQ(t->TeamID, id);
        EXPECT_EQ(tag, QStringLiteral("请让我加入"));
        asked = login;
    };
    bool cAnswered = false;
    // C's answer names the manager who approved it, so the handler checks the login of the one who
    // replied as well as the team id.
    C->OnJoinTeamResponse = [&](QObject*, int teamID, const QString& who, const QString&, bool accepted) {
        EXPECT_EQ(teamID, id);
        EXPECT_EQ(who, QStringLiteral("alice"));
        EXPECT_TRUE(accepted);
        cAnswered = true;
    };
    int cJoined = 0;
    C->OnJoinedTeam = [&](QObject*, const std::shared_ptr<TQuorvixTeam>&) { ++cJoined; };
    C->JoinTeam(id, QStringLiteral("请让我加入"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return asked == QStringLiteral("carol"); }));
    EXPECT_FALSE(Listed(*C, id));  // nobody joins before the answer
    // The login is passed with spaces around it and the approval still admits carol, so it is
    // trimmed before it is matched against the request.
    A->ResponseJoinTeam(id, QStringLiteral(" carol "), true, QStringLiteral("欢迎"));
    // Approval has to reach C as an answer and as a join, and it has to reach both existing
    // members' records before the test goes on.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return cAnswered && cJoined == 1 && B->FindTeam(id)->IsMember(QStringLiteral("carol")) &&
               teamA->IsMember(QStringLiteral("carol"));
    }));
    EXPECT_EQ(Lines(C->FindTeam(id)->Members).size(), 3);

    // A team message reaches B and C once; A's copy clears its pending record.
    std::vector<std::shared_ptr<TQuorvixTeamMessage>> atB, atC, atA;
    B->OnReceivedTeamMessage = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) { atB.push_back(m); };
    C->OnReceivedTeamMessage = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) { atC.push_back(m); };
    A->OnReceivedTeamMessage = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>& m) { atA.push_back(m); };
    int sended = 0;
    A->OnSendedTeamMessage = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>&) { ++sended; };
    // The send callback and the pending entry are checked without waiting, so SendTeamMessage must
    // raise OnSendedTeamMessage and record the pending message before it returns.
    A->SendTeamMessage(id, QStringLiteral("宋体"), QStringLiteral("大家好"));
    EXPECT_EQ(sended, 1);
    EXPECT_EQ(A->PendingTeamMessages.Count(), 1);
    // A's pending list empties only when the server returns A's own copy; that copy never reaches
    // OnReceivedTeamMessage, which is why atA stays empty.
    ASSERT_TRUE(qxtest::WaitFor([&] { return atB.size() == 1 && atC.size() == 1 && A->PendingTeamMessages.IsEmpty(); }));
    EXPECT_EQ(atB[0]->Text, QStringLiteral("大家好"));
    EXPECT_EQ(atB[0]->FromLoginName, QStringLiteral("alice"));
    EXPECT_EQ(atC[0]->Font, QStringLiteral("宋体"));
    EXPECT_TRUE(atA.empty());

    // C quits: everybody, C included, hears it.
    std::vector<QString> cQuit;
    C->OnTeamQuitted = [&](QObject*, const std::shared_ptr<TQuorvixTeam>&, const QString& login) { cQuit.push_back(login); };
    C->QuitTeam(id);
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return !Listed(*C, id) && !teamA->IsMember(QStringLiteral("carol")) &&
               !B->FindTeam(id)->IsMember(QStringLiteral("carol"));
    }));
    // C's own engine also reports the quit, and it gives C's login, not an empty one.
    EXPECT_EQ(cQuit, std::vector<QString>{QStringLiteral("carol")});
    // Once carol has left, the raw member string is exactly "alice\nbob", with no trailing
    // newline.
    EXPECT_EQ(teamA->Members, QStringLiteral("alice\nbob"));

    // Only the creator disbands it.
    B->DisbandTeam(id);
    // B is not the creator, so its DisbandTeam call just before this must not end the team; only
    // A's call below produces the one disband event counted here.
    int bDisbanded = 0;
    B->OnTeamDisbanded = [&](QObject*, const std::shared_ptr<TQuorvixTeam>& t) {
        EXPECT_EQ(t->TeamID, id);
        ++bDisbanded;
    };
    A->DisbandTeam(id);
    ASSERT_TRUE(qxtest::WaitFor([&] { return bDisbanded == 1 && !Listed(*A, id); }));
    // The team is gone from the server's store as well as from A's list.
    EXPECT_FALSE(fTeams->Store().Find(id));
    // A message to a team no longer listed is refused and sends nothing.
    EXPECT_THROW(A->SendTeamMessage(id, QString(), QStringLiteral("x")), EQuorvixException);
    EXPECT_TRUE(A->PendingTeamMessages.IsEmpty());
}

TEST_F(TeamsTest, DirectJoinRefusalAndTheSizeLimit)
{
    LoginThree();
    // Created on the server after login; policy 0 lets C in straight away, while policy 2 below
    // refuses every request.
    const int32_t open = fTeams->Store().Create(QStringLiteral("开放群"), 0, false, {}, {}, QStringLiteral("alice"), {});
    const int32_t shut = fTeams->Store().Create(QStringLiteral("封闭群"), 2, false, {}, {}, QStringLiteral("alice"), {});
    std::vector<std::pair<int, bool>> answers;
    // Answers are kept in arrival order, and the checks below assume they arrive in the order the
    // joins were sent.
    C->OnJoinTeamResponse = [&](QObject*, int teamID, const QString&, const QString&, bool ok) { answers.push_back({teamID, ok}); };
    bool aSawJoin = false;
    A->OnTeamInfoReady = [&](QObject*, const std::shared_ptr<TQuorvixTeam>& t) {
        aSawJoin = aSawJoin || t->IsMember(QStringLiteral("carol"));
    };
    C->JoinTeam(open, QStringLiteral("hi"));
    C->JoinTeam(shut, QStringLiteral("hi"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 2 && Listed(*C, open); }));
    EXPECT_EQ(answers[0], (std::pair<int, bool>{open, true}));
    EXPECT_EQ(answers[1], (std::pair<int, bool>{shut, false}));
    EXPECT_FALSE(Listed(*C, shut));
    EXPECT_THROW(C->JoinTeam(open, QString()), EQuorvixException);  // already listed

    // A team of 200 refuses the 201st, on the server and in the manager's engine.
    QStringList many{QStringLiteral("alice")};
    // The list starts with alice and adds user1 up to user(MaxMembers-1), so it holds exactly
    // MaxMembers logins; with 200 that is a full team.
    for (int i = 1; i < TTeamStore::MaxMembers; ++i)
        many << QStringLiteral("user%1").arg(i);
    // Team 900 needs approval and team 901 is open, and both already hold the full list, so one
    // tests the manager's engine and the other the server.
    fStore->AddTeam({900, QStringLiteral("满员群"), QStringLiteral("alice"), {}, {}, 1, {QStringLiteral("alice")}, many});
    fStore->AddTeam({901, QStringLiteral("满员开放群"), QStringLiteral("alice"), {}, {}, 0, {QStringLiteral("alice")}, many});
    A->RequestTeamInfo(900);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Listed(*A, 900) && A->FindTeam(900)->MemberCount() == 200; }));
    try {
        // The manager's engine knows the team holds 200, so the approval is refused on the spot
        // with an exception instead of being sent.
        A->ResponseJoinTeam(900, QStringLiteral("carol"), true, QString());
        ADD_FAILURE() << "a full team took a member";
    } catch (const EQuorvixException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("群 900 的成员人数已满"));
    }
    answers.clear();
    // An open team that is full still answers a direct join, but with a refusal, and the server's
    // count stays at 200.
    C->JoinTeam(901, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 1; }));
    EXPECT_FALSE(answers[0].second);
    EXPECT_EQ(fTeams->Store().MemberCount(901), 200);
    // 199 and one more fit.
    fStore->AddTeam({902, QStringLiteral("差一人"), QStringLiteral("alice"), {}, {}, 0, {QStringLiteral("alice")}, many.mid(0, 199)});
    answers.clear();
    C->JoinTeam(902, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return answers.size() == 1; }));
    EXPECT_TRUE(answers[0].second);
    EXPECT_EQ(fTeams->Store().MemberCount(902), 200);
}

TEST_F(TeamsTest, ManagerInAnotherLetterCaseApprovesAJoin)
{
    // The manager list spells the login otherwise than the session does.
    fStore->AddTeam({500, QStringLiteral("大小写"), QStringLiteral("alice"), {}, {}, 1, {QStringLiteral("ALICE")},
                     {QStringLiteral("alice"), QStringLiteral("bob")}});
    // Login comes after the team is seeded, so the team is already in A's list at login and no
    // RequestTeamInfo is needed.
    LoginThree();
    ASSERT_TRUE(qxtest::WaitFor([&] { return Listed(*A, 500) && !A->FindTeam(500)->Managers.isEmpty(); }));
    bool asked = false;
    A->OnJoinTeamRequest = [&](QObject*, const std::shared_ptr<TQuorvixTeam>&, const QString&, const QString&) { asked = true; };
    C->JoinTeam(500, QString());
    ASSERT_TRUE(qxtest::WaitFor([&] { return asked; }));
    // Neither the manager test nor the member test may be fooled by case.
    EXPECT_THROW(A->ResponseJoinTeam(500, QStringLiteral("BOB"), true, QString()), EQuorvixException);
    // The session is "alice" while the manager list says "ALICE"; approval still works, so the
    // manager test also ignores case.
    EXPECT_NO_THROW(A->ResponseJoinTeam(500, QStringLiteral("carol"), true, QString()));
    EXPECT_TRUE(qxtest::WaitFor([&] { return Listed(*C, 500); }));
}

TEST_F(TeamsTest, EditListsNameCardsSearchAndTemporaryTeams)
{
    LoginThree();
    // The team is made on the server after login, so each engine asks for it below before it is
    // listed.
    const int32_t id = fTeams->Store().Create(QStringLiteral("读书会"), 1, false, {}, QStringLiteral("每周读一本书"),
                                              QStringLiteral("alice"), {QStringLiteral("bob")});
    A->RequestTeamInfo(id);
    B->RequestTeamInfo(id);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Listed(*A, id) && Listed(*B, id); }));

    // The final 0 changes the join policy, which B then sees as Validate 0.
    A->ModifyTeamInfo(id, QStringLiteral("读书会2"), QStringLiteral("新公告"), QStringLiteral("新介绍"), 0);
    ASSERT_TRUE(qxtest::WaitFor([&] { return B->FindTeam(id)->Caption == QStringLiteral("读书会2"); }));
    EXPECT_EQ(B->FindTeam(id)->Validate, 0);
    EXPECT_EQ(B->FindTeam(id)->CallBoard, QStringLiteral("新公告"));

    // Adding C through the member list brings the team to C.
    int cJoined = 0;
    C->OnJoinedTeam = [&](QObject*, const std::shared_ptr<TQuorvixTeam>&) { ++cJoined; };
    // SetTeamMembers replaces the whole list; carol is new to it, so C gets a join event and the
    // team record.
    A->SetTeamMembers(id, {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return cJoined == 1 && B->FindTeam(id)->IsMember(QStringLiteral("carol")); }));
    A->SetTeamManagers(id, {QStringLiteral("alice"), QStringLiteral("bob")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return C->FindTeam(id)->IsManager(QStringLiteral("bob")); }));

    // A manager gives B a name card; everyone's records carry it.
    std::vector<uint8_t> results;
    // The byte r is the result: 1 for the manager's naming and 0 for C's refused one below.
    A->OnModifyRemarkTeamNameResult = [&](QObject*, int, const QString& login, const QString& card, uint8_t r) {
        EXPECT_EQ(login, QStringLiteral("bob"));
        EXPECT_EQ(card, QStringLiteral("小鲍"));
        results.push_back(r);
    };
    A->ModifyRemarkTeamName(id, QStringLiteral("bob"), QStringLiteral("小鲍"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return results.size() == 1 && C->FindTeam(id)->GetMemberRemark(QStringLiteral("bob")) == QStringLiteral("小鲍"); }));
    EXPECT_EQ(results[0], 1);
    // A name card changes how a member is shown but does not add a line to the member list.
    EXPECT_EQ(Lines(C->FindTeam(id)->Members).size(), 3);
    // C may not name A.
    std::vector<uint8_t> cResults;
    C->OnModifyRemarkTeamNameResult = [&](QObject*, int, const QString&, const QString&, uint8_t r) { cResults.push_back(r); };
    // C is not in the manager list set above, so the server refuses; the refusal comes back as
    // result 0, not as an exception.
    C->ModifyRemarkTeamName(id, QStringLiteral("alice"), QStringLiteral("头儿"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return cResults.size() == 1; }));
    EXPECT_EQ(cResults[0], 0);

    // Removing C from the list tells C it has left.
    std::vector<QString> cQuit;
    C->OnTeamQuitted = [&](QObject*, const std::shared_ptr<TQuorvixTeam>&, const QString& login) { cQuit.push_back(login); };
    // B became a manager above, so B may drop carol; C's own engine reports the quit with C's
    // login.
    B->SetTeamMembers(id, {QStringLiteral("alice"), QStringLiteral("bob")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Listed(*C, id); }));
    EXPECT_EQ(cQuit, std::vector<QString>{QStringLiteral("carol")});

    // Search with paging: 12 hits make two pages.
    for (int i = 0; i < 11; ++i)
        fTeams->Store().Create(QStringLiteral("读书小组%1").arg(i), 0, false, {}, {}, QStringLiteral("bob"), {});
    // Temporary teams are left out of search, so the 12 hits are the 11 groups made above plus the
    // renamed 读书会2.
    fTeams->Store().Create(QStringLiteral("读书临时"), 0, true, {}, {}, QStringLiteral("bob"), {});  // never found
    std::vector<std::tuple<int, int, int, std::vector<TSearchTeamResultRecord>>> found;
    C->OnSearchTeamResult = [&](QObject*, int count, int pages, int page, const std::vector<TSearchTeamResultRecord>& r) {
        found.emplace_back(count, pages, page, r);
    };
    // Page index 1 of the 12 hits comes back as page 2 of 2 holding the last two records; with a
    // first argument of 0 the text is a team id and matches only that team, and "nobody" gives an
    // empty page.
    C->SearchTeams(1, QStringLiteral("读书"), 1, 2);
    C->SearchTeams(0, QString::number(id), 0, 1);
    C->SearchTeams(3, QStringLiteral("nobody"), 0, 1);
    // Replies are stored in arrival order, and the checks below assume that order follows the
    // order of the three requests.
    ASSERT_TRUE(qxtest::WaitFor([&] { return found.size() == 3; }));
    EXPECT_EQ(std::get<0>(found[0]), 12);
    EXPECT_EQ(std::get<1>(found[0]), 2);
    EXPECT_EQ(std::get<2>(found[0]), 2);
    EXPECT_EQ(std::get<3>(found[0]).size(), 2u);
    ASSERT_EQ(std::get<3>(found[1]).size(), 1u);
    EXPECT_EQ(std::get<3>(found[1])[0].TeamID, QString::number(id));
    EXPECT_EQ(std::get<3>(found[1])[0].Caption, QStringLiteral("读书会2"));
    EXPECT_EQ(std::get<3>(found[1])[0].Intro, QStringLiteral("新介绍"));
    EXPECT_EQ(std::get<3>(found[1])[0].Creator, QStringLiteral("alice"));
    EXPECT_TRUE(std::get<3>(found[2]).empty());

    // A temporary conversation: the others are told its caption.
    std::vector<QString> captions;
    B->OnCanCreateTeams = [&](QObject*, const QString& caption) { captions.push_back(caption); };
    int bJoined = 0;
    // Only temporary teams are counted, so an event from any other join cannot satisfy the wait.
    B->OnJoinedTeam = [&](QObject*, const std::shared_ptr<TQuorvixTeam>& t) { bJoined += t->Temporary ? 1 : 0; };
    A->CreateTeam(QStringLiteral("多人对话"), {}, {}, {QStringLiteral("bob"), QStringLiteral("carol")}, true, 0);
    ASSERT_TRUE(qxtest::WaitFor([&] { return bJoined == 1 && captions.size() == 1; }));
    EXPECT_EQ(captions[0], QStringLiteral("多人对话"));
    // The creator's own record of it may come after the others are told.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        for (const auto& entry : A->Model().Teams)
            if (entry.Object->Temporary)
                return true;
        return false;
    }));

    // A failed creation adds nothing and asks for nothing.
    bool failed = false;
    const int before = A->Model().Teams.Count();
    A->OnCreateTeamResult = [&](QObject*, const QString&, bool created, int teamID, const QString& cause) {
        failed = !created && teamID == 0 && !cause.isEmpty();
    };
    // A caption made only of spaces fails: the result reports no team id, gives a cause, and no
    // record is added.
    A->CreateTeam(QStringLiteral("  "), {}, {}, {}, false, 0);
    ASSERT_TRUE(qxtest::WaitFor([&] { return failed; }));
    EXPECT_EQ(A->Model().Teams.Count(), before);
}

TEST_F(TeamsTest, ShortSearchReplyIsReportedWithoutAnEvent)
{
    // A fresh client that never logs in; every frame is fed straight into its dispatcher, with no
    // server involved.
    TQuorvixClient& c = NewClient();
    std::vector<QString> errors;
    // Errors from packet handlers come to this callback with the command code, so a short reply
    // can be seen without a search event.
    c.Dispatcher().OnHandlerError = [&](uint8_t code, const QString& message) {
        EXPECT_EQ(code, QxCmd::TeamSearchResult);
        errors.push_back(message);
    };
    std::vector<size_t> events;
    c.OnSearchTeamResult = [&](QObject*, int, int, int, const std::vector<TSearchTeamResultRecord>& r) { events.push_back(r.size()); };
    // Builds a search-result frame saying count 2, pages 1, page 0, with the given text as the
    // record lines up to the end of the frame.
    auto reply = [](const QString& text) {
        TPacketWriter w(QxCmd::TeamSearchResult, 64);
        w.WriteInteger(2, "count").WriteInteger(1, "pages").WriteInteger(0, "page");
        w.WriteTextToEnd(text, "lines");
        return w.Frame();
    };
    // Two full records of four lines each, with the last line ended by a newline, give one event
    // with two records.
    c.Dispatcher().Feed(reply(QStringLiteral("1\nA\nI\nC\n2\nB\nJ\nD\n")));
    // The same text without its final newline counts as incomplete: it gives a handler error and
    // no event.
    c.Dispatcher().Feed(reply(QStringLiteral("1\nA\nI\nC\n2\nB\nJ\nD")));  // the last line is lost
    // An empty text still gives an event, with zero records.
    c.Dispatcher().Feed(reply(QString()));
    EXPECT_EQ(events, (std::vector<size_t>{2, 0}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("不完整"))) << errors[0].toStdString();
}
