// The own presence and signature: the rules as a table, then the main window
// against the in-process stand-in with a bare engine as the friend who watches.
#include "MainFormFixture.h"
#include "tests/support/LoopbackClient.h"

#include "chat/dialogs/MyInputBox.h"
#include "engine/model/ContactNames.h"
#include "engine/model/QuorvixLoginState.h"
#include "engine/model/QuorvixUser.h"
#include "platform/AnsiText.h"
#include "shell/presence/PresenceRules.h"
#include "standin/handlers/ContactService.h"
#include "standin/store/ContactStore.h"

#include <QAction>
#include <QMenu>
#include <QFrame>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

// Each row gives a state and a status text, and the expected tray picture, mark and checked
// action. A text matches an away action when it is a prefix of the caption, so 忙碌 matches 忙碌(&B).
// A leave text that matches no caption, such as 在图书馆, checks actOtherState.
TEST(PresenceRules, StatusTextDecidesPictureMarkAndCheck)
{
    const QList<QPair<QString, QString>> away{{"actBusy", "忙碌(&B)"},   {"actWillBack", "马上回来"},
                                              {"actLeave", "离开(&A)"},  {"actRepast", "外出就餐"},
                                              {"actPhone", "接听电话"},   {"actMeeting", "参加会议"}};
    struct Row {
        uint8_t state;
        QString text;
        int tray;
        TPresenceMark mark;
        QString checked;
    } rows[] = {
        {stLeave, "忙碌", 4, TPresenceMark::Busy, "actBusy"},
        {stLeave, "离开", 2, TPresenceMark::Leave, "actLeave"},
        {stLeave, "参加会议", 2, TPresenceMark::None, "actMeeting"},
        {stLeave, "在图书馆", 2, TPresenceMark::None, "actOtherState"},
        // An empty text is a prefix of every caption: the first one wins.
        {stLeave, "", 2, TPresenceMark::None, "actBusy"},
        {stOnline, "", 1, TPresenceMark::None, "actOnline"},
        {stHidden, "", 3, TPresenceMark::Hidden, "actHidden"},
    };
    // SCOPED_TRACE names the failing row's text in any failure message.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        EXPECT_EQ(TrayImageIndex(r.state, r.text), r.tray);
        EXPECT_EQ(PresenceMark(r.state, r.text), r.mark);
        EXPECT_EQ(CheckedStateAction(true, r.state, r.text, away), r.checked);
    }
    // With the first argument false the answer is actOffline, whatever the state and text.
    EXPECT_EQ(CheckedStateAction(false, stOnline, QString(), away), QStringLiteral("actOffline"));
}

TEST(PresenceRules, ShorteningKeepsOneEllipsisAndNameGoesFirst)
{
    // Each step drops one character before the ellipsis and ends with a single "...". So 12345678
    // becomes 1234567..., and that becomes 123456....
    EXPECT_EQ(ShortenStep(QStringLiteral("12345678")), QStringLiteral("1234567..."));
    EXPECT_EQ(ShortenStep(QStringLiteral("1234567...")), QStringLiteral("123456..."));
    // Ten pixels a character.
    const TTextWidth width = [](const QString& s) { return int(s.size()) * 10; };
    // A name of 4 or more shrinks to "..." alone before the state text is touched.
    TShortenedLine l = ShortenNameLine(QStringLiteral("abcdefgh"), QStringLiteral("参加会议"), 90, width);
    EXPECT_EQ(l.Name, QStringLiteral("..."));
    EXPECT_EQ(l.StateText, QStringLiteral("..."));
    EXPECT_TRUE(l.Shortened);
    // The 16-character line is 160 px. The name steps to abcdefghij..., which is longer at first,
    // then down to abcdefg..., where the line reaches 150 px and fits.
    l = ShortenNameLine(QStringLiteral("abcdefghijk"), QStringLiteral("在线"), 150, width);
    EXPECT_EQ(l.Line, QStringLiteral("abcdefg... [在线]"));
    // A short name is never shortened: the state text is.
    l = ShortenNameLine(QStringLiteral("abc"), QStringLiteral("外出就餐去了"), 110, width);
    EXPECT_EQ(l.Name, QStringLiteral("abc"));
    EXPECT_EQ(l.Line, QStringLiteral("abc [外出...]"));
    // Both parts under 4 characters: the line stays although it is too wide.
    l = ShortenNameLine(QStringLiteral("abc"), QStringLiteral("在线"), 10, width);
    EXPECT_EQ(l.Line, QStringLiteral("abc [在线]"));
    EXPECT_FALSE(l.Shortened);
    bool shortened = false;
    // abcdefgh steps down until at most 6 characters remain, here abc..., and the out-flag reports
    // that the text changed.
    EXPECT_EQ(ShortenToWidth(QStringLiteral("abcdefgh"), 60, width, &shortened), QStringLiteral("abc..."));
    EXPECT_TRUE(shortened);
}

namespace {

// Typing as the keyboard does it, one character per key press (QTest's key
// clicks know ASCII only).
void TypeText(QWidget* widget, const QString& text)
{
    // One press and release per character, with key code 0 and the character as the event text.
    // This lets non-ASCII text reach the edit key by key, so any per-key limit the edit keeps
    // applies.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Adds a contact store and contact service on top of the main-window fixture. 10001 and 10002 each
// get group 1 holding the other as friend. owner[4] is '1' only for 10001, which picks 10002, and
// otherwise picks 10001.
class PresenceTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        fContacts = std::make_unique<TContactStore>(*fStore);
        fContactService = std::make_unique<TContactService>(*fServer, *fService, *fStore, *fContacts);
        for (const char* owner : {"10001", "10002"}) {
            fStore->AddGroup(QLatin1String(owner), QStringLiteral("1"), QStringLiteral("我的好友"));
            fStore->AddFriend(QLatin1String(owner), QLatin1String(owner[4] == '1' ? "10002" : "10001"),
                              QStringLiteral("1"));
        }
    }
    void TearDown() override
    {
        // The peer engine is destroyed before the base fixture's own teardown runs.
        fPeer.reset();
        MainFormTest::TearDown();
    }

    // The friend 10002 as a bare engine, logged in.
    TQuorvixClient& Peer()
    {
        // The peer gets its own folder with copies of the fixture settings files, so it does not
        // share the window's configuration.
        const QString folder = fTemp.path() + QStringLiteral("/peer/");
        QDir().mkpath(folder);
        for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
            QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(name)),
                        folder + QLatin1String(name));
        fPeer = std::make_unique<TQuorvixClient>(nullptr, folder);
        fPeer->SetServerAddress(QStringLiteral("127.0.0.1"));
        fPeer->SetServerPort(fServer->Port());
        fPeer->SetMainListenPort(0);
        // With auto-connect off, the peer does not try to reconnect if its session is closed.
        fPeer->SetAutoConnect(false);
        // A failed peer login is recorded as a test failure, but the engine is still returned.
        EXPECT_TRUE(qxloopback::LogIn(*fPeer, QStringLiteral("10002"), QStringLiteral("bobpw")));
        return *fPeer;
    }

    // Logs A in and waits for its own record.
    bool LogInWithRecord()
    {
        // This is false if the login fails or if the own record never arrives.
        return LogIn() && qxtest::WaitFor([this] { return Form().QuorvixClient->Myself() != nullptr; });
    }

    // Polls the peer's record of 10001. The leave message is compared only when the expected state
    // is stLeave.
    bool PeerSees(uint8_t state, const QString& text)
    {
        return qxtest::WaitFor([&] {
            const auto a = fPeer->FindUser(QStringLiteral("10001"));
            return a && a->State == state && (state != stLeave || a->LeaveMessage == text);
        });
    }

    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TQuorvixClient> fPeer;
};

}  // namespace

TEST_F(PresenceTest, LoginMenuChoiceReachesTheFriendAndTheActionsFollowTheEcho)
{
    Peer();
    TMainForm& a = Form();
    EXPECT_FALSE(a.actBusy->isEnabled());  // before login the panel's menu decides
    // Before login, the login panel's menu item sets the state used at login, and the state button
    // shows it.
    a.miBusy->trigger();
    EXPECT_EQ(a.spbLoginState->text(), QStringLiteral("忙碌"));
    ASSERT_TRUE(LogInWithRecord());
    ASSERT_TRUE(PeerSees(stLeave, QStringLiteral("忙碌")));
    // Busy shows tray picture 4 and the busy image, and checks actBusy.
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.TrayImage() == 4; }));
    EXPECT_FALSE(a.imgBusy->isHidden());
    EXPECT_TRUE(a.imgLeave->isHidden());
    EXPECT_TRUE(a.actBusy->isChecked());
    EXPECT_TRUE(a.actBusy->isEnabled());
    EXPECT_TRUE(a.spbDisplayName->text().contains(QStringLiteral("[忙碌]")));

    // Hidden gives tray picture 3 with the hide image.
    a.actHidden->trigger();
    ASSERT_TRUE(PeerSees(stHidden, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.actHidden->isChecked(); }));
    EXPECT_EQ(a.TrayImage(), 3);
    EXPECT_FALSE(a.imgHide->isHidden());
    EXPECT_FALSE(a.actBusy->isChecked());

    // Every away action sends "离开", whatever its caption; the check goes to 离开.
    a.actMeeting->trigger();
    ASSERT_TRUE(PeerSees(stLeave, QStringLiteral("离开")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.actLeave->isChecked(); }));
    EXPECT_FALSE(a.actMeeting->isChecked());
    EXPECT_TRUE(a.imgHide->isHidden());
    EXPECT_EQ(a.TrayImage(), 2);
    a.actOnline->trigger();
    ASSERT_TRUE(PeerSees(stOnline, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.actOnline->isChecked(); }));
    a.actWillBack->trigger();
    ASSERT_TRUE(PeerSees(stLeave, QStringLiteral("离开")));

    // The display name's menu: the four states, then the own profile.
    const QList<QAction*> items = a.ppChangeStates->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last(), a.actPersonalSet);
    EXPECT_FALSE(items.contains(a.actOffline));
}

TEST_F(PresenceTest, OtherStateBoxTakesAShortTextForTheNextLogin)
{
    TMainForm& a = Form();
    // OtherStateBox returns the input box opened by this menu item.
    a.miOtherState->trigger();
    auto* box = qobject_cast<TMyInputBoxForm*>(a.OtherStateBox());
    ASSERT_NE(box, nullptr);
    // Sixteen CP936 bytes: eight Chinese characters fit, the rest is not taken.
    TypeText(box->EditInput, QStringLiteral("在图书馆看书写字还要很久"));
    EXPECT_EQ(AnsiLength(box->EditInput->text()), 16);
    box->btOK->click();
    EXPECT_EQ(a.spbLoginState->text(), QStringLiteral("在图书馆看书写字"));
    // A custom text makes the login state stLeave.
    EXPECT_EQ(a.FLoginState, stLeave);

    // A blank answer changes nothing.
    a.miOtherState->trigger();
    box = qobject_cast<TMyInputBoxForm*>(a.OtherStateBox());
    ASSERT_NE(box, nullptr);
    // Three spaces count as blank. The earlier text stays as FLeaveMessage.
    TypeText(box->EditInput, QStringLiteral("   "));
    box->btOK->click();
    EXPECT_EQ(a.FLeaveMessage, QStringLiteral("在图书馆看书写字"));
}

TEST_F(PresenceTest, SignatureEditSendsOnEnterAndNothingOnEscape)
{
    TQuorvixClient& b = Peer();
    TMainForm& a = Form();
    a.resize(280, 616);
    a.show();
    ASSERT_TRUE(LogInWithRecord());
    // An empty signature shows this placeholder on the button.
    EXPECT_EQ(a.spbWatchword->text(), QStringLiteral("编辑个性签名"));
    auto watchwordAtPeer = [&] {
        const auto u = b.FindUser(QStringLiteral("10001"));
        return u ? u->Watchword : QStringLiteral("<unknown>");
    };

    // A click swaps the button for the bordered edit.
    a.spbWatchword->click();
    ASSERT_FALSE(a.shpWatchwordBorder->isHidden());
    EXPECT_TRUE(a.spbWatchword->isHidden());
    TypeText(a.edWatchword, QStringLiteral("今天天气很好，适合出去走一走看一看，顺便买点东西回来"));
    // Return sends the text and brings the button back.
    QTest::keyClick(a.edWatchword, Qt::Key_Return);
    EXPECT_FALSE(a.spbWatchword->isHidden());
    ASSERT_TRUE(qxtest::WaitFor([&] { return watchwordAtPeer().startsWith(QStringLiteral("今天天气很好")); }));
    // The server's echo updates the own record and redraws the line.
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.QuorvixClient->Myself()->Watchword.startsWith(QStringLiteral("今天")); }));
    // The line is cut to the room the window has, ending in "...".
    EXPECT_TRUE(a.spbWatchword->text().endsWith(QStringLiteral("...")));
    // The cut line still begins with the signature's start.
    EXPECT_TRUE(a.spbWatchword->text().startsWith(QStringLiteral("今天")));

    a.spbWatchword->click();
    TypeText(a.edWatchword, QStringLiteral("不要发"));
    // Escape closes the edit without sending.
    QTest::keyClick(a.edWatchword, Qt::Key_Escape);
    EXPECT_FALSE(a.spbWatchword->isHidden());
    // A later change arrives alone: the escaped one never went out.
    a.spbWatchword->click();
    a.edWatchword->setText(QStringLiteral("短"));
    QTest::keyClick(a.edWatchword, Qt::Key_Return);
    ASSERT_TRUE(qxtest::WaitFor([&] { return watchwordAtPeer() == QStringLiteral("短"); }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return a.spbWatchword->text() == QStringLiteral("短"); }));

    // A signature over 255 CP936 bytes cannot be typed.
    a.spbWatchword->click();
    a.edWatchword->clear();
    // 200 two-byte characters would be 400 bytes. Typing stops at 127 characters, 254 bytes,
    // because one more would make 256.
    TypeText(a.edWatchword, QString(200, QChar(0x4E2D)));
    EXPECT_EQ(AnsiLength(a.edWatchword->text()), 254);
    QTest::keyClick(a.edWatchword, Qt::Key_Escape);
}

TEST_F(PresenceTest, SignatureTypedDuringTheReconnectCountdownKeepsTheOldLine)
{
    TMainForm& a = Form();
    a.resize(280, 616);
    a.show();
    ASSERT_TRUE(LogInWithRecord());
    // With auto-connect on, closing the sessions leaves the client logged in but not connected,
    // which is the reconnect countdown.
    a.QuorvixClient->SetAutoConnect(true);
    a.spbWatchword->click();
    a.edWatchword->setText(QStringLiteral("断线时写的"));
    for (TStandinSession* s : fServer->Sessions())
        s->Close(QStringLiteral("test"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !a.QuorvixClient->Connected(); }));
    ASSERT_TRUE(a.QuorvixClient->LoggedIn());
    // Return while disconnected sends nothing. The placeholder returns, the edit is emptied, and
    // the profile in the store keeps an empty signature.
    QTest::keyClick(a.edWatchword, Qt::Key_Return);
    EXPECT_EQ(a.spbWatchword->text(), QStringLiteral("编辑个性签名"));
    EXPECT_EQ(a.edWatchword->text(), QString());
    EXPECT_EQ(fContacts->FindProfile(QStringLiteral("10001"))->Watchword, QString());
}
