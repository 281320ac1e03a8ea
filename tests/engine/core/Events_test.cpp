/*
 * Calls the client's Do... event-firing methods directly, with no server, to pin down how events
 * behave: handlers receive the engine or a given sender, assigning a handler replaces the previous
 * one, and the extra work of an event runs with or without a handler. It also covers events the
 * model gates (no own record, team not in the team list), call-list clean-up when a call is
 * accepted, team face uploads that need an existing file, and deletion of a removed user's cache
 * files. Each test builds its client with EngineTest's NewClient over the fixture's temporary
 * program folder.
 */
#include "EngineFixture.h"

#include "engine/core/QuorvixTeamMessage.h"
#include "engine/crypto/Md5.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/ClientSettings.h"
#include "platform/AnsiText.h"
#include "platform/TickCount.h"

#include <QFile>
#include <stdexcept>

using EventsTest = EngineTest;

TEST_F(EventsTest, HandlersGetTheEngineAndAssigningReplaces)
{
    auto client = NewClient();
    client->DoShakeWindow(QStringLiteral("nobody listens"));  // no handler: nothing happens
    QStringList seen;
    client->OnShakeWindow = [&](QObject* sender, const QString& login) {
        EXPECT_EQ(sender, client.get());
        seen << QStringLiteral("first ") + login;
    };
    // The second assignment replaces the first, so only "second bob" is recorded.
    client->OnShakeWindow = [&](QObject*, const QString& login) { seen << QStringLiteral("second ") + login; };
    client->DoShakeWindow(QStringLiteral("bob"));
    EXPECT_EQ(seen, QStringList{"second bob"});

    // The three result events pass the Sender they are given.
    QObject other;
    QObject* sender = nullptr;
    // This handler records the sender it is given, so the check below can compare it with &other.
    client->OnAttendResutlt = [&](QObject* s, const QString&, uint8_t) { sender = s; };
    client->DoAttendResutlt(&other, QStringLiteral("bob"), 1);
    EXPECT_EQ(sender, &other);

    // A handler's exception reaches whoever raised the event.
    client->OnCanCreateTeams = [](QObject*, const QString&) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(client->DoCanCreateTeams(QStringLiteral("t")), std::runtime_error);
}

TEST_F(EventsTest, FiringOperationsDoTheirExtraWorkWithOrWithoutAHandler)
{
    auto client = NewClient();
    int stateChanges = 0;
    client->OnLoginStateChanged = [&](QObject*) { ++stateChanges; };

    // The login state change fires even without an OnRegResult handler.
    client->DoRegResult(QStringLiteral("bob"), rgRegOK, QString());  // no OnRegResult handler
    EXPECT_EQ(stateChanges, 1);

    client->SetRegistering(true);
    bool registeringSeen = true;
    client->OnRegFailed = [&](QObject*, const std::exception& e) {
        registeringSeen = client->Registering();
        EXPECT_STREQ(e.what(), "refused");
    };
    // Registering is already cleared when the handler runs, and the state change comes after the
    // handler.
    client->DoRegFailed(std::runtime_error("refused"));
    EXPECT_FALSE(registeringSeen);  // cleared before the event
    EXPECT_EQ(stateChanges, 2);     // and the state change follows it

    client->SetLoggingIn(true);
    client->SetLoggedIn(true);
    // A failed login clears both LoggingIn and LoggedIn.
    client->DoLoginFailed(std::runtime_error("no server"));
    EXPECT_FALSE(client->LoggingIn());
    EXPECT_FALSE(client->LoggedIn());
}

TEST_F(EventsTest, OwnRecordAndTeamListGateTheirEvents)
{
    auto client = NewClient();
    int infos = 0, groups = 0, teamMessages = 0;
    client->OnUserInformationReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>&) { ++infos; };
    client->OnAddGroupOK = [&](QObject*, const QString&, const QString&) { ++groups; };
    client->OnReceivedTeamMessage = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>&) { ++teamMessages; };
    client->OnSendedTeamMessage = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>&) { ++teamMessages; };
    client->OnSendTeamMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixTeamMessage>&) { ++teamMessages; };

    auto user = client->GetUser(QStringLiteral("bob"), false);
    client->DoUserInformationReady(user);
    client->DoAddGroupOK(QStringLiteral("1"), QStringLiteral("同事"));
    EXPECT_EQ(infos + groups, 0);  // before the friend list there is no own record
    // Setting the own record opens the gate for both events.
    client->Model().LoginedUser = client->GetUser(QStringLiteral("me"), false);
    client->DoUserInformationReady(user);
    client->DoAddGroupOK(QStringLiteral("1"), QStringLiteral("同事"));
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(groups, 1);

    auto message = std::make_shared<TQuorvixTeamMessage>(42, QStringLiteral("bob"), QString(), QStringLiteral("hi"));
    client->DoReceivedTeamMessage(message);
    client->DoSendedTeamMessage(message);
    client->DoSendTeamMessageFailed(message);
    EXPECT_EQ(teamMessages, 0);  // team 42 is not in the team list
    auto team = std::make_shared<TQuorvixTeam>();
    team->TeamID = 42;
    // The team is keyed by its ID as text, "42", matching the message's team 42.
    client->Model().Teams.Add(QStringLiteral("42"), team);
    client->DoReceivedTeamMessage(message);
    client->DoSendedTeamMessage(message);
    client->DoSendTeamMessageFailed(message);
    EXPECT_EQ(teamMessages, 3);
}

namespace {

// Reports fixed answers and writes each end action into a shared log, so the order in which calls
// are ended can be checked.
struct FakeCall : ICallSession {
    FakeCall(QString login, bool own, bool accepted, QStringList& log) : Login(login), Own(own), Accepted(accepted), Log(log) {}
    QString CallLoginName() const override { return Login; }
    bool IsOwnRequest() const override { return Own; }
    bool IsAccepted() const override { return Accepted; }
    void StopCall() override { Log << "stop " + Login; }
    void CancelCall() override { Log << "cancel " + Login; }
    void RefuseCall() override
    {
        Log << "refuse " + Login;
        throw std::runtime_error("peer gone");  // swallowed: the clean-up goes on
    }
    void ReleaseCall() override {}
    QString Login;
    bool Own, Accepted;
    QStringList& Log;
};

}  // namespace

TEST_F(EventsTest, AcceptingACallEndsEveryOtherCallFirst)
{
    auto client = NewClient();
    QStringList log;
    for (auto* calls : {&client->AudioCalls, &client->VideoCalls}) {
        // The same four calls go into both lists, so audio and video can be checked separately.
        calls->push_back(std::make_shared<FakeCall>("b", false, true, log));   // running call
        calls->push_back(std::make_shared<FakeCall>("A", true, false, log));   // the one being accepted
        calls->push_back(std::make_shared<FakeCall>("c", true, false, log));   // own request, unanswered
        calls->push_back(std::make_shared<FakeCall>("d", false, false, log));  // incoming, unanswered
    }
    client->OnGettedAudioTransmiteResponse = [&](QObject*, const QString& login, bool accepted) {
        log << QStringLiteral("event %1 %2").arg(login).arg(accepted);
    };
    // "B" is matched against no call here, and a refusal only raises the event.
    client->DoGettedAudioTransmiteResponse(QStringLiteral("B"), false);  // a refusal ends nothing
    EXPECT_EQ(log, QStringList{"event B 0"});
    log.clear();

    client->DoGettedAudioTransmiteResponse(QStringLiteral("a"), true);
    // Unanswered incoming calls are refused first, then own unanswered requests cancelled, then
    // running calls stopped, and only then is the event raised. "a" keeps the call "A", so logins
    // are compared ignoring case; RefuseCall's exception does not stop the others.
    EXPECT_EQ(log, (QStringList{"refuse d", "cancel c", "stop b", "event a 1"}));
    ASSERT_EQ(client->AudioCalls.size(), 1u);
    EXPECT_EQ(client->AudioCalls[0]->CallLoginName(), QStringLiteral("A"));
    // The audio response left the video list untouched.
    EXPECT_EQ(client->VideoCalls.size(), 4u);  // video calls are their own list

    log.clear();
    client->DoGettedVideoTransmiteResponse(QStringLiteral("A"), true);  // no handler assigned: still ends them
    EXPECT_EQ(log, (QStringList{"refuse d", "cancel c", "stop b"}));
    EXPECT_EQ(client->VideoCalls.size(), 1u);
}

TEST_F(EventsTest, TeamFaceUploadStartsOnlyForAnExistingFile)
{
    auto client = NewClient();
    QStringList uploads;
    // Records the file an upload would start with, instead of uploading.
    client->StartTeamFaceUpload = [&](const QString& file) { uploads << file; };
    client->DoPleaseUploadTeamFace(QStringLiteral("abc"));  // no handler: no upload
    QString answer;
    QString asked;
    client->OnPleaseUploadTeamFace = [&](QObject*, const QString& md5, QString& fileName) {
        asked = md5;
        // The handler receives an empty file name to fill in.
        EXPECT_TRUE(fileName.isEmpty());
        fileName = answer;
    };
    // The handler leaves the name empty, so no upload starts.
    client->DoPleaseUploadTeamFace(QStringLiteral("abc"));  // left empty
    answer = fFolder.filePath(QStringLiteral("missing.gif"));
    // A name for a file that does not exist starts no upload either.
    client->DoPleaseUploadTeamFace(QStringLiteral("abc"));
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_EQ(asked, QStringLiteral("abc"));

    answer = fFolder.filePath(QStringLiteral("face.gif"));
    QFile face(answer);
    ASSERT_TRUE(face.open(QIODevice::WriteOnly));
    face.write("GIF89a");
    face.close();
    // The file now exists, so its name starts the upload.
    client->DoPleaseUploadTeamFace(QStringLiteral("abc"));
    EXPECT_EQ(uploads, QStringList{answer});
}

TEST_F(EventsTest, RemovedUserEventIsFollowedByDeletingTheCacheFiles)
{
    auto client = NewClient();
    // A logged-in name is set before the user information folder is asked for.
    client->Model().SetLoginedUserName(QStringLiteral("me"));
    const QString folder = client->Settings().Folders().GetUserInformationsFolder();
    // Cache files are named after the MD5 hex of the login's ANSI bytes, spelled as given ("Bob").
    const QString md5 = Md5Hex(ToAnsi(QStringLiteral("Bob")));
    for (const QString& name : {md5 + ".XML", md5 + "Ex.XML"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<x/>");
    }
    bool existedDuringEvent = false;
    client->OnRemovedUser = [&](QObject*, const QString& login) {
        EXPECT_EQ(login, QStringLiteral("Bob"));
        // The files still exist while the handler runs and are deleted after it returns.
        existedDuringEvent = QFile::exists(folder + md5 + ".XML");
    };
    client->DoRemovedUser(QStringLiteral("Bob"));
    EXPECT_TRUE(existedDuringEvent);
    EXPECT_FALSE(QFile::exists(folder + md5 + ".XML"));
    EXPECT_FALSE(QFile::exists(folder + md5 + "Ex.XML"));
}
