// The arrival road without widgets of its own: each kind of message against
// each state of its chat window, decided by TMessageArrival over a real
// logged-in engine, with a recording window and recorded signals.
#include "ChatFixture.h"

#include "chat/history/QuorvixDBHistory.h"
#include "engine/core/QuorvixMessage.h"
#include "engine/core/QuorvixTeamMessage.h"
#include "engine/model/QuorvixTeam.h"
#include "chat/windows/MessageArrival.h"
#include "chat/windows/UnreadMessages.h"
#include "platform/UserNotice.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <map>

namespace {

enum class TWindowState { None, Loading, ReadyInactive, ReadyActive };

// A chat window that records what the main window asked of it.
class TRecordingWindow : public TTalkingWindow {
public:
    QWidget Widget;
    bool Loaded = false;
    QStringList Calls;
    std::vector<std::function<void()>> Waiting;

    QWidget* Window() override { return &Widget; }
    bool IsDisplayLoaded() const override { return Loaded; }
    void WhenDisplayLoaded(std::function<void()> done) override
    {
        if (Loaded)
            done();
        else
            Waiting.push_back(std::move(done));
    }
    void AddMessage(const TQuorvixMessage& m, bool timedOut) override
    {
        Calls << QStringLiteral("AddMessage %1 %2").arg(m.Text).arg(int(timedOut));
    }
    void AddTeamMessage(const TQuorvixTeamMessage& m, bool timedOut) override
    {
        Calls << QStringLiteral("AddTeamMessage %1 %2").arg(m.Text).arg(int(timedOut));
    }
    void ShakeWindow(bool own) override { Calls << QStringLiteral("ShakeWindow %1").arg(int(own)); }
    void ShowInputting(bool on) override { Calls << QStringLiteral("ShowInputting %1").arg(int(on)); }
    void ShowUnreadMessages() override { Calls << QStringLiteral("ShowUnreadMessages"); }
    void FinishLoading()
    {
        Loaded = true;
        auto waiting = std::move(Waiting);
        for (auto& done : waiting)
            done();
    }
};

// The chat windows: one recording window per key the test opens.
class TRecordingWindows : public TChatWindows {
public:
    std::map<QString, std::unique_ptr<TRecordingWindow>> Open;
    QStringList Opened;

    TRecordingWindow& Make(const QString& key) { return *(Open[key.toLower()] = std::make_unique<TRecordingWindow>()); }
    TTalkingWindow* Find(const QString& key)
    {
        auto it = Open.find(key.toLower());
        return it == Open.end() ? nullptr : it->second.get();
    }
    int TalkingFormCount() const override { return int(Open.size()); }
    void FreeAllTalkingForms() override { Open.clear(); }
    TTalkingWindow* FindTalkingForm(const QString& login) override { return Find(login); }
    TTalkingWindow* FindTeamTalkingForm(int teamId) override { return Find(TeamUnreadKey(teamId)); }
    TTalkingWindow* OpenTalkingForm(const QString& login, bool) override
    {
        Opened << login;
        return Find(login) ? Find(login) : &Make(login);
    }
    TMeetingRoomsWindow* MeetingRoomsWindow() override { return nullptr; }
};

class TRecordingSignals : public IArrivalSignals {
public:
    QStringList Calls;
    void StartUserItemFlash(const QString& login) override { Calls << QStringLiteral("flash ") + login; }
    void StartTeamItemFlash(int teamId) override { Calls << QStringLiteral("flash team %1").arg(teamId); }
    void PlayMessageSound() override { Calls << QStringLiteral("sound"); }
    void StartTrayFlash() override { Calls << QStringLiteral("tray"); }
    void AlertWindow(QWidget*) override { Calls << QStringLiteral("alert"); }
    void BringToFront(QWidget*) override { Calls << QStringLiteral("front"); }
    void LatestContact(const QString& login) override { Calls << QStringLiteral("latest ") + login; }
};

class ArrivalTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        if (HasFatalFailure())
            return;
        fAlice = &Engine(QStringLiteral("10001"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return fAlice->FindTeam(kTeam) != nullptr; }));
        const QString file = fTemp.path() + QStringLiteral("/history.dat");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file));
        fHistory = std::make_unique<TQuorvixDBHistory>(*fAlice);
        fHistory->Open(file);
        fArrival = std::make_unique<TMessageArrival>(*fAlice, fWindows, fQueue, fSignals);
        fArrival->History = [this] { return fHistory.get(); };
        fArrival->IsFollowed = [](const QString& login) { return login == QStringLiteral("10002"); };
        fArrival->Settings.ShowShareComment = true;
    }

    std::shared_ptr<TQuorvixMessage> Message(const QString& from, const QString& to, const QString& text)
    {
        auto m = std::make_shared<TQuorvixMessage>(from, to, QStringLiteral("\"宋体\", 9, [], [clBlack]"), text);
        m->SendTime = 46000.5;
        return m;
    }

    int Rows(int team, const QString& a, const QString& b)
    {
        return fHistory->GetMessagesPage(team, a, b, 0, 0, 1, 1000).TotalCount;
    }

    TQuorvixClient* fAlice = nullptr;
    TRecordingWindows fWindows;
    TUnreadMessages fQueue;
    TRecordingSignals fSignals;
    std::unique_ptr<TQuorvixDBHistory> fHistory;
    std::unique_ptr<TMessageArrival> fArrival;
};

struct TArrivalCase {
    const char* Name;
    const char* Kind;  // "in", "own", "failed", "team", "blocked", "share", "share-stranger", "share-own", "recommend", "recommend-own"
    TWindowState Window;
    int Queued;            // messages waiting for the key afterwards
    const char* Signals;   // recorded signals, "|"-joined
    const char* WindowCalls;
};

}  // namespace

TEST_F(ArrivalTest, EachKindOfMessageMeetsEachWindowState)
{
    using W = TWindowState;
    const TArrivalCase cases[] = {
        {"received, no window", "in", W::None, 1, "flash 10002|tray|sound", ""},
        {"received, window loading", "in", W::Loading, 1, "flash 10002|tray|sound", ""},
        {"received, ready inactive", "in", W::ReadyInactive, 0, "alert|sound", "AddMessage hi 0"},
        {"received, ready active", "in", W::ReadyActive, 0, "", "AddMessage hi 0"},
        {"own copy, no window", "own", W::None, 1, "flash 10002|tray|sound", ""},
        {"own copy, ready active", "own", W::ReadyActive, 0, "", "AddMessage hi 0"},
        {"failed, no window", "failed", W::None, 1, "flash 10002|tray|sound", ""},
        {"failed, ready active", "failed", W::ReadyActive, 0, "", "AddMessage hi 1"},
        {"team, no window", "team", W::None, 1, "flash team 5001|tray|sound", ""},
        {"team, loading", "team", W::Loading, 1, "flash team 5001|tray|sound", ""},
        {"team, ready inactive", "team", W::ReadyInactive, 0, "alert|sound", "AddTeamMessage hi 0"},
        {"team, ready active", "team", W::ReadyActive, 0, "", "AddTeamMessage hi 0"},
        {"blocked team, no window", "blocked", W::None, 1, "", ""},
        {"blocked team, loading", "blocked", W::Loading, 1, "", ""},
        {"blocked team, ready inactive", "blocked", W::ReadyInactive, 0, "", ""},
        {"blocked team, ready active", "blocked", W::ReadyActive, 0, "", ""},
        {"share from followed friend", "share", W::ReadyActive, 0, "", "AddMessage hi 0"},
        {"share from someone not followed", "share-stranger", W::None, 0, "", ""},
        {"own share copy", "share-own", W::ReadyActive, 0, "", ""},
        {"recommendation received", "recommend", W::ReadyInactive, 0, "alert|sound", "AddMessage hi 0"},
        {"own recommendation copy", "recommend-own", W::None, 0, "", ""},
    };
    auto team = fAlice->FindTeam(kTeam);
    ASSERT_TRUE(team);
    QWidget other;  // takes the activation from inactive windows
    other.show();
    for (const TArrivalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString kind = QString::fromLatin1(c.Kind);
        const bool isTeam = kind == QStringLiteral("team") || kind == QStringLiteral("blocked");
        const QString key = isTeam ? TeamUnreadKey(kTeam)
                            : kind == QStringLiteral("share-stranger") ? QStringLiteral("10003")
                                                                       : QStringLiteral("10002");
        fWindows.Open.clear();
        fQueue.Clear();
        fSignals.Calls.clear();
        team->BlockMessages = kind == QStringLiteral("blocked");
        TRecordingWindow* window = nullptr;
        if (c.Window != W::None) {
            window = &fWindows.Make(key);
            window->Loaded = c.Window != W::Loading;
            window->Widget.show();
            QWidget* active = c.Window == W::ReadyActive ? &window->Widget : &other;
            active->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(active));
        }
        if (isTeam) {
            auto m = std::make_shared<TQuorvixTeamMessage>(kTeam, QStringLiteral("10002"), QString(), QStringLiteral("hi"));
            fArrival->StoreAndShowTeamMessage(m, false);
        } else {
            QString from = QStringLiteral("10002"), to = QStringLiteral("10001"), text = QStringLiteral("hi");
            if (kind == QStringLiteral("own") || kind == QStringLiteral("failed") || kind.endsWith(QStringLiteral("-own")))
                std::swap(from, to);
            if (kind == QStringLiteral("share-stranger"))
                from = QStringLiteral("10003");
            if (kind.startsWith(QStringLiteral("share")))
                text = QStringLiteral("4aae-bd2f") + text;  // markers count in any letter case
            if (kind.startsWith(QStringLiteral("recommend")))
                text = QStringLiteral("3AAE-BD2E") + text;
            fArrival->StoreAndShowMessage(Message(from, to, text), kind == QStringLiteral("failed"));
        }
        EXPECT_EQ(fQueue.Count(key), c.Queued);
        EXPECT_EQ(fSignals.Calls.join(QLatin1Char('|')), QString::fromUtf8(c.Signals));
        if (window) {
            EXPECT_EQ(window->Calls.join(QLatin1Char('|')), QString::fromUtf8(c.WindowCalls));
        }
        if (c.Queued) {
            const auto waiting = fQueue.Take(key);
            ASSERT_EQ(waiting.size(), 1u);
            EXPECT_EQ(waiting[0].TimedOut, kind == QStringLiteral("failed"));
            const QString text = waiting[0].Message ? waiting[0].Message->Text : waiting[0].TeamMessage->Text;
            EXPECT_EQ(text, QStringLiteral("hi"));
        }
    }
    team->BlockMessages = false;
}

TEST_F(ArrivalTest, OneEntryPerConversationWithOneSoundAndFlash)
{
    for (int i = 1; i <= 3; ++i)
        fArrival->StoreAndShowMessage(Message(QStringLiteral("10002"), QStringLiteral("10001"), QString::number(i)), false);
    fArrival->StoreAndShowMessage(Message(QStringLiteral("Zed"), QStringLiteral("10001"), QStringLiteral("c")), false);
    EXPECT_EQ(fSignals.Calls.join(QLatin1Char('|')), QStringLiteral("flash 10002|tray|sound|flash Zed|tray|sound"));
    EXPECT_EQ(fQueue.EntryCount(), 2);
    ASSERT_NE(fQueue.Newest(), nullptr);
    EXPECT_EQ(fQueue.Newest()->Key, QStringLiteral("Zed"));
    // Keys ignore letter case; the messages come out in arrival order.
    const auto bob = fQueue.Take(QStringLiteral("10002"));
    ASSERT_EQ(bob.size(), 3u);
    EXPECT_EQ(bob[0].Message->Text, QStringLiteral("1"));
    EXPECT_EQ(bob[2].Message->Text, QStringLiteral("3"));
    EXPECT_EQ(fQueue.Count(QStringLiteral("zed")), 1);
}

TEST_F(ArrivalTest, HistoryHoldsEachMessageOnceAndTeamRowsTheirTeam)
{
    auto sent = Message(QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("lost"));
    fArrival->StoreAndShowMessage(sent, false);
    fArrival->StoreAndShowMessage(sent, true);  // the same record fails later
    fArrival->StoreAndShowMessage(Message(QStringLiteral("10002"), QStringLiteral("10001"), QStringLiteral("in")), false);
    // Dropped notices leave no row.
    fArrival->StoreAndShowMessage(Message(QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("3AAE-BD2Ex")), false);
    fArrival->StoreAndShowMessage(Message(QStringLiteral("10003"), QStringLiteral("10001"), QStringLiteral("4AAE-BD2Fx")), false);
    auto teamMessage = std::make_shared<TQuorvixTeamMessage>(kTeam, QStringLiteral("10003"), QString(), QStringLiteral("t"));
    fArrival->StoreAndShowTeamMessage(teamMessage, false);
    fArrival->StoreAndShowTeamMessage(teamMessage, true);

    const auto rows = fHistory->GetMessagesPage(-1, QStringLiteral("10001"), QStringLiteral("10002"), 0, 0, 1, 100);
    ASSERT_EQ(rows.TotalCount, 2);
    EXPECT_EQ(rows.List[0].Message, QStringLiteral("lost"));
    EXPECT_EQ(rows.List[0].TeamID, -1);
    EXPECT_EQ(rows.List[1].Message, QStringLiteral("in"));
    EXPECT_EQ(Rows(-1, QStringLiteral("10001"), QStringLiteral("10003")), 0);
    const auto team = fHistory->GetMessagesPage(kTeam, QString(), QString(), 0, 0, 1, 100);
    ASSERT_EQ(team.TotalCount, 1);
    EXPECT_EQ(team.List[0].TeamID, kTeam);
    EXPECT_EQ(team.List[0].Receiver, QStringLiteral("10001"));
    // The failed copy is in the queue with its mark.
    const auto waiting = fQueue.Take(QStringLiteral("10002"));
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_TRUE(waiting[1].TimedOut);

    // Saving off: nothing more is stored.
    fArrival->Settings.AutoSaveMessage = false;
    fArrival->StoreAndShowMessage(Message(QStringLiteral("10002"), QStringLiteral("10001"), QStringLiteral("x")), false);
    EXPECT_EQ(Rows(-1, QStringLiteral("10001"), QStringLiteral("10002")), 2);
}

TEST_F(ArrivalTest, AStrangerFloodStaysBounded)
{
    // 10,000 messages from 1,000 strangers; a friend's conversation is never pushed out by them.
    fArrival->Settings.AutoSaveMessage = false;
    fArrival->StoreAndShowMessage(Message(QStringLiteral("10002"), QStringLiteral("10001"), QStringLiteral("b")), false);
    for (int s = 0; s < 1000; ++s)
        for (int i = 0; i < 10; ++i)
            fArrival->StoreAndShowMessage(
                Message(QStringLiteral("stranger%1").arg(s), QStringLiteral("10001"), QString::number(i)), false);
    EXPECT_EQ(fQueue.EntryCount(), fQueue.MaxStrangerConversations + 1);
    EXPECT_EQ(fQueue.Count(QStringLiteral("10002")), 1);
    EXPECT_EQ(fQueue.Count(QStringLiteral("stranger999")), 10);
    EXPECT_EQ(fQueue.Count(QStringLiteral("stranger0")), 0);
    // One conversation keeps its newest messages.
    for (int i = 0; i < 1000; ++i)
        fArrival->StoreAndShowMessage(Message(QStringLiteral("10002"), QStringLiteral("10001"), QString::number(i)), false);
    const auto bob = fQueue.Take(QStringLiteral("10002"));
    ASSERT_EQ(int(bob.size()), fQueue.MaxPerConversation);
    EXPECT_EQ(bob.back().Message->Text, QStringLiteral("999"));
    EXPECT_EQ(bob.front().Message->Text, QString::number(1000 - fQueue.MaxPerConversation));
}

TEST_F(ArrivalTest, NudgeOpensTheWindowAndShakesItOnceItHasLoaded)
{
    fArrival->ShakeLoadDeadlineMs = 60000;
    fArrival->ShakeWindow(QStringLiteral("10002"));
    ASSERT_EQ(fWindows.Opened, QStringList{QStringLiteral("10002")});
    auto* window = static_cast<TRecordingWindow*>(fWindows.Find(QStringLiteral("10002")));
    EXPECT_TRUE(window->Calls.isEmpty());
    window->FinishLoading();
    EXPECT_EQ(window->Calls, QStringList{QStringLiteral("ShakeWindow 0")});
    EXPECT_EQ(fSignals.Calls, QStringList{QStringLiteral("front")});

    // A window that never loads is shaken at the deadline; one closed meanwhile is left alone.
    fArrival->ShakeLoadDeadlineMs = 50;
    fWindows.Open.clear();
    fArrival->ShakeWindow(QStringLiteral("10003"));
    auto* carol = static_cast<TRecordingWindow*>(fWindows.Find(QStringLiteral("10003")));
    EXPECT_TRUE(qxtest::WaitFor([&] { return carol->Calls == QStringList{QStringLiteral("ShakeWindow 0")}; }));
    carol->FinishLoading();  // the load after the deadline shakes no second time
    EXPECT_EQ(carol->Calls.size(), 1);
    fArrival->ShakeWindow(QStringLiteral("dave"));
    fWindows.Open.erase(QStringLiteral("dave"));
    // A later nudge with the same deadline shakes after the freed window's deadline passed.
    fArrival->ShakeWindow(QStringLiteral("erin"));
    auto* erin = static_cast<TRecordingWindow*>(fWindows.Find(QStringLiteral("erin")));
    EXPECT_TRUE(qxtest::WaitFor([&] { return !erin->Calls.isEmpty(); }));
    EXPECT_EQ(fWindows.Opened.size(), 4);

    // Typing notices reach an open window only.
    fWindows.Make(QStringLiteral("10002"));
    fArrival->Inputting(QStringLiteral("10002"), true);
    fArrival->Inputting(QStringLiteral("frank"), true);
    EXPECT_EQ(static_cast<TRecordingWindow*>(fWindows.Find(QStringLiteral("10002")))->Calls,
              QStringList{QStringLiteral("ShowInputting 1")});
}

TEST_F(ArrivalTest, AMessageTheHistoryCannotKeepIsMarkedUnkeptAndNotShown)
{
    // A store with neither its file nor its queue open keeps nothing, and says so once.
    QStringList told;
    ForgetUserNotice(QStringLiteral("history-unsaved"));
    SetUserNoticeHandler([&told](const QString& text) { told << text; });
    TQuorvixDBHistory nowhere(*fAlice);
    fArrival->History = [&nowhere] { return &nowhere; };
    TRecordingWindow& bob = fWindows.Make(QStringLiteral("10002"));
    bob.Loaded = true;
    auto in = Message(QStringLiteral("10002"), QStringLiteral("10001"), QStringLiteral("in"));
    fArrival->StoreAndShowMessage(in, false);
    EXPECT_TRUE(in->Unkept);
    EXPECT_TRUE(bob.Calls.isEmpty());
    EXPECT_EQ(fQueue.Count(QStringLiteral("10002")), 0);

    // What the user sent is shown all the same: nobody waits for its acknowledgement.
    auto own = Message(QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("own"));
    fArrival->StoreAndShowMessage(own, false);
    EXPECT_FALSE(own->Unkept);
    EXPECT_EQ(bob.Calls, QStringList{QStringLiteral("AddMessage own 0")});
    EXPECT_TRUE(qxtest::WaitFor([&] { return !told.isEmpty(); }));
    QCoreApplication::processEvents();
    SetUserNoticeHandler(nullptr);
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'|'));
    EXPECT_TRUE(told[0].contains(QStringLiteral("不会向对方确认"))) << qPrintable(told[0]);
}
