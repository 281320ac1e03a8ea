// Three installed messengers against the qxstandin program, driven as their
// users drive them: a friend request sent, shown and accepted; a team made
// through the teams bar's button; a multi-person conversation started from a
// one-to-one window; a room started from a chat window and joined through
// its invitation, whose speaker both see and the owner records; an offline
// file that waits for its receiver's login; a page recommended from the
// browser to a friend. What the users see is read back: window titles, the
// stand-in's records, the messages each messenger stored and the files it
// received.
#include "InstalledSides.h"

#include "chat/history/QuorvixDBHistory.h"
#include "engine/crypto/DesCipher.h"
#include "suite/links/GXProcessMessages.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cstdlib>

namespace {

// 张三 (10001) is friends with 李四 (10002) and 王五 (10003); those two are not friends yet.
const char kSeed[] = R"({
  "accounts": [{"login": "10001", "password": "demo", "name": "张三", "memberType": 2},
               {"login": "10002", "password": "demo", "name": "李四"},
               {"login": "10003", "password": "demo", "name": "王五"}],
  "groups": [{"owner": "10001", "id": "1", "name": "同事"}, {"owner": "10002", "id": "1", "name": "同事"},
             {"owner": "10003", "id": "1", "name": "同事"}],
  "friends": [{"owner": "10001", "friend": "10002", "group": "1"}, {"owner": "10002", "friend": "10001", "group": "1"},
              {"owner": "10001", "friend": "10003", "group": "1"}, {"owner": "10003", "friend": "10001", "group": "1"}]
})";

class InstalledRoadsTest : public InstalledSidesTest {
protected:
    void SetUp() override
    {
        InstalledSidesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString seed = fTemp.path() + QStringLiteral("/seed.json");
        QFile f(seed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSeed);
        f.close();
        ASSERT_NO_FATAL_FAILURE(StartServers(seed));
    }

    // Rows of a query on an SQLite file another program writes.
    static QList<QStringList> Rows(const QString& file, const QString& sql, int columns)
    {
        QList<QStringList> rows;
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql))
                    while (q.next()) {
                        QStringList row;
                        for (int i = 0; i < columns; ++i)
                            row << q.value(i).toString();
                        rows << row;
                    }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    // The stand-in's friend list of a login.
    QStringList ServerFriends(const QString& owner)
    {
        QStringList logins;
        for (const QStringList& row : Rows(fTemp.path() + QStringLiteral("/standin-data/accounts.sqlite"),
                                           QStringLiteral("SELECT login FROM friends WHERE owner = '%1'").arg(owner), 1))
            logins << row.front();
        return logins;
    }

    // The messages the side's messenger stored that meet the condition, deciphered.
    static QStringList StoredMessages(const TSide& side, const QString& condition)
    {
        QStringList texts;
        const QString file = side.Root + QStringLiteral("/GXQM/Users/") + side.Login + QStringLiteral("/MessageHistory.DAT");
        const QString key = TQuorvixDBHistory::HistoryKeyOf(side.Login);
        for (const QStringList& row : Rows(file, QStringLiteral("SELECT Message FROM Messages WHERE ") + condition, 1))
            texts << DecryptHexToStr(row.front(), key);
        return texts;
    }

    // The side's main window, titled with the program's name and version.
    QString MainWindow(const TSide& side)
    {
        return WaitWindow(QRegularExpression(QStringLiteral("^翠鸣聊聊")), 30000, side);
    }

    // The hot keys belong to the messenger started first: the one started
    // later says so in boxes (one a key) that hold its windows until answered.
    void AnswerHotKeyBoxes(const TSide& side)
    {
        ASSERT_FALSE(WaitWindow(QStringLiteral("提示"), 10000, side).isEmpty());
        ASSERT_TRUE(qxtest::WaitFor(
            [&] {
                const QString box = WaitWindow(QStringLiteral("提示"), 0, side);
                if (!box.isEmpty())
                    Keys(box, {QStringLiteral("Return")});
                return box.isEmpty();
            },
            20000));
    }

    // Clicks a point of the window until a window with the title shows (a
    // click before the window took input is lost); negative coordinates count
    // from the right and bottom edges.
    QString ClickUntilShown(const QString& window, QPoint at, const QString& title)
    {
        QString shown;
        for (int attempt = 0; attempt < 5 && shown.isEmpty(); ++attempt) {
            const QRect frame = Geometry(window);
            Click(window, QPoint(at.x() < 0 ? frame.width() + at.x() : at.x(),
                                 at.y() < 0 ? frame.height() + at.y() : at.y()));
            shown = WaitWindow(title, 5000);
        }
        return shown;
    }

    // Clicks into a chat window's input box, below the conversation, types the text and sends it with Enter.
    void SendFromWindow(const QString& window, const QString& text)
    {
        const QRect frame = Geometry(window);
        Click(window, QPoint(150, frame.height() - 80));
        TypeText(window, text);
        Keys(window, {QStringLiteral("Return")});
    }

    // Presses the window's button that is this many steps back from the
    // first control taking the keyboard (the buttons close its tab order).
    void PressButton(const QString& window, int stepsBack)
    {
        QStringList keys;
        for (int i = 0; i < stepsBack; ++i)
            keys << QStringLiteral("shift+Tab");
        Keys(window, keys << QStringLiteral("space"));
    }

    void SaveShot(const QString& window, const QString& name)
    {
        if (qEnvironmentVariableIsSet("QX_ROADS_SHOTS"))
            Shot(window).save(qEnvironmentVariable("QX_ROADS_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Where a picture the window shows stands in its shot: the first place
    // whose every opaque pixel is within a small distance of the picture's;
    // for a picture the window scales, the first place where they differ
    // little on average (scalers smooth differently). Null when nowhere.
    static QRect FindPicture(const QImage& shot, const QImage& picture, bool scaled = false)
    {
        const QImage s = shot.convertToFormat(QImage::Format_ARGB32);
        const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
        if (p.isNull())
            return {};
        const auto distance = [](QRgb a, QRgb b) {
            return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        };
        // The largest or the mean distance over the opaque pixels, every step-th one.
        const auto differ = [&](int x, int y, int step) {
            long worst = 0, sum = 0, count = 0;
            for (int py = 0; py < p.height(); py += step)
                for (int px = 0; px < p.width(); px += step)
                    if (const QRgb want = p.pixel(px, py); qAlpha(want) == 255) {
                        const int d = distance(want, s.pixel(x + px, y + py));
                        if (!scaled && d > 24)
                            return long(d);
                        worst = std::max<long>(worst, d);
                        sum += d;
                        ++count;
                    }
            return scaled ? (count ? sum / count : 255) : worst;
        };
        const long allowed = scaled ? 12 : 24;
        for (int y = 0; y + p.height() <= s.height(); ++y)
            for (int x = 0; x + p.width() <= s.width(); ++x)
                if (differ(x, y, 5) <= allowed && differ(x, y, 1) <= allowed)
                    return QRect(QPoint(x, y), p.size());
        return {};
    }

    // The bounding box of the dark (text) pixels of a region of a shot.
    static QRect Ink(const QImage& shot, const QRect& region)
    {
        QRect ink;
        const QRect r = region.intersected(shot.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 80)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }

    // A room window as its user sees it: the tool bar's pictures, the
    // talking area's white display, the fold picture at the edge of the
    // right-hand panel and the captions of that panel's two tabs.
    struct TRoomLooks {
        QRect Record;     // 录制's picture
        QRect VoiceTab;   // the caption "多人语音"
        QRect PanelBody;  // the right-hand panel below its tabs
    };
    static TRoomLooks RoomLooks(const QImage& shot, const QString& images)
    {
        TRoomLooks looks;
        looks.Record = FindPicture(shot, QImage(images + QStringLiteral("RoomTools/Record.png")));
        const QRect room = FindPicture(shot, QImage(images + QStringLiteral("RoomTools/Room.png")));
        const QRect fold = FindPicture(shot, QImage(images + QStringLiteral("split.gif")));
        if (room.isNull() || fold.isNull())
            return looks;
        // The display's top edge: the first white row below the tool bar's pictures.
        int top = room.bottom() + 1;
        while (top < shot.height() && shot.pixel(fold.left() / 2, top) != qRgb(255, 255, 255))
            ++top;
        // The tabs share the display's first rows; "多人语音" is the caption on the right.
        const int left = fold.right() + 1, width = shot.width() - left;
        looks.VoiceTab = Ink(shot, QRect(left + width / 2, top, width / 2, 24));
        looks.PanelBody = QRect(left, top + 24, width, 80);
        return looks;
    }
};

}  // namespace

TEST_F(InstalledRoadsTest, AFriendRequestIsShownAcceptedAndBothListsHaveTheOther)
{
    TSide b, c;
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002")));
    ASSERT_NO_FATAL_FAILURE(Install(c, QStringLiteral("c"), QStringLiteral("10003")));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(c));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(b));

    // 李四 asks to add 王五 (the browser's add-friend command) and confirms with 确定.
    QString ask;
    for (int attempt = 0; attempt < 10 && ask.isEmpty(); ++attempt) {
        Tell(b, CopyDataAddFriend, c.Login);
        ask = WaitWindow(QStringLiteral("添加好友"), 5000);
    }
    ASSERT_FALSE(ask.isEmpty());
    SaveShot(ask, QStringLiteral("ask"));
    PressButton(ask, 2);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !HasWindow(QStringLiteral("添加好友")); }, 10000));

    // 王五 is shown the request and accepts it into the first group.
    const QString request = WaitWindow(QStringLiteral("收到添加好友请求"));
    ASSERT_FALSE(request.isEmpty());
    SaveShot(request, QStringLiteral("request"));
    PressButton(request, 2);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !HasWindow(QStringLiteral("收到添加好友请求")); }, 10000));

    // Both have the other as a friend: the stand-in and each messenger, whose
    // chat command opens the conversation right away only for a friend.
    EXPECT_TRUE(qxtest::WaitFor([&] { return ServerFriends(b.Login).contains(c.Login); }, 10000));
    EXPECT_TRUE(qxtest::WaitFor([&] { return ServerFriends(c.Login).contains(b.Login); }, 10000));
    EXPECT_FALSE(ChatWindow(b, c.Login, QStringLiteral("王五(10003)")).isEmpty());
    EXPECT_FALSE(ChatWindow(c, b.Login, QStringLiteral("李四(10002)")).isEmpty());
}

TEST_F(InstalledRoadsTest, ATeamMadeWithTheButtonCarriesAMessageToItsMembers)
{
    TSide a, b;
    ASSERT_NO_FATAL_FAILURE(Install(a, QStringLiteral("a"), QStringLiteral("10001")));
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002")));
    // 张三 starts first: the messenger started second finds the hot keys
    // taken and says so in a box that holds its main window.
    ASSERT_NO_FATAL_FAILURE(StartMessenger(a));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(b));
    const QString main = MainWindow(a);
    ASSERT_FALSE(main.isEmpty());

    // 张三 clicks 建群 at the right end of the teams bar, above the latest contacts' bar.
    const QString wizard = ClickUntilShown(main, QPoint(-93, -120), QStringLiteral("创建群"));
    ASSERT_FALSE(wizard.isEmpty());
    // Name, then 下一步 twice (the name box takes the keyboard first; 上一步 is off).
    // (xdotool types letters outside the keymap unreliably on a loaded machine: the name is plain ASCII.)
    TypeText(wizard, QStringLiteral("Readers"));
    Keys(wizard, {QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("space")});
    // The members page docks the user picker, whose first row is the group
    // 同事: checking it takes its friends.
    const QString picker = WaitWindow(QStringLiteral("选择用户"));
    ASSERT_FALSE(picker.isEmpty());
    Keys(picker, {QStringLiteral("Home"), QStringLiteral("space")});
    SaveShot(wizard, QStringLiteral("members"));
    // 确定 creates the team; the picker goes with the members page.
    Keys(wizard, {QStringLiteral("space")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return !HasWindow(QStringLiteral("选择用户")); }, 10000));
    SaveShot(wizard, QStringLiteral("created"));
    // 关闭, in the wizard's lower right corner, is on once the server answered.
    bool closed = false;
    for (int attempt = 0; attempt < 20 && !closed; ++attempt) {
        const QRect frame = Geometry(wizard);
        Click(wizard, QPoint(frame.width() - 141, frame.height() - 27));
        closed = qxtest::WaitFor([&] { return !HasWindow(QStringLiteral("创建群")); }, 1000);
    }
    ASSERT_TRUE(closed);

    // The teams bar opens the teams page, whose first row is the new team;
    // a double click opens its window.
    QString talk;
    const QString title = QStringLiteral("Readers - 群对话");
    for (int attempt = 0; attempt < 5 && talk.isEmpty(); ++attempt) {
        const QRect frame = Geometry(main);
        Click(main, QPoint(frame.width() - 141, frame.height() - 120));
        XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("100"),
                 QStringLiteral("245"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("1")});
        talk = WaitWindow(title, 5000);
        SaveShot(main, QStringLiteral("teams"));
    }
    ASSERT_FALSE(talk.isEmpty());
    const QString text = QStringLiteral("hello team");
    SendFromWindow(talk, text);
    SaveShot(talk, QStringLiteral("sent"));

    // 李四's messenger gets it and keeps it with the team's messages.
    EXPECT_TRUE(qxtest::WaitFor([&] { return StoredMessages(b, QStringLiteral("TeamID > 0")).join(QLatin1Char('\n')).contains(text); }, 30000))
        << StoredMessages(b, QStringLiteral("TeamID > 0")).join(QLatin1Char('\n')).toStdString();
}

TEST_F(InstalledRoadsTest, AConversationStartedFromAOneToOneWindowReachesEveryone)
{
    TSide a, b, c;
    ASSERT_NO_FATAL_FAILURE(Install(a, QStringLiteral("a"), QStringLiteral("10001")));
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002")));
    ASSERT_NO_FATAL_FAILURE(Install(c, QStringLiteral("c"), QStringLiteral("10003")));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(a));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(b));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(c));

    const QString toB = ChatWindow(a, b.Login, QStringLiteral("李四(10002)"));
    ASSERT_FALSE(toB.isEmpty());
    // 张三 clicks 多方洽谈 on the window's toolbar and picks his colleagues.
    const QString add = ClickUntilShown(toB, QPoint(262, 47), QStringLiteral("添加用户"));
    ASSERT_FALSE(add.isEmpty());
    const QString picker = WaitWindow(QStringLiteral("选择用户"));
    ASSERT_FALSE(picker.isEmpty());
    // The group 同事, the picker's first row, holds both friends; 确定 follows the list.
    Keys(picker, {QStringLiteral("Home"), QStringLiteral("space")});
    Keys(add, {QStringLiteral("Tab"), QStringLiteral("space")});

    // 张三's own window turns into the conversation, and his reply reaches both.
    const QString together = WaitWindow(QStringLiteral("多人对话"), 30000, a);
    ASSERT_FALSE(together.isEmpty());
    SendFromWindow(together, QStringLiteral("hello both"));
    SaveShot(together, QStringLiteral("together"));
    for (const TSide* side : {&b, &c})
        EXPECT_TRUE(qxtest::WaitFor([&] { return StoredMessages(*side, QStringLiteral("TeamID > 0")).join(QLatin1Char('\n')).contains(QStringLiteral("hello both")); }, 30000))
            << side->Login.toStdString();
}

TEST_F(InstalledRoadsTest, ARoomStartedFromTheChatWindowIsJoinedAndItsSpeakerRecorded)
{
    if (const QString missing = qxtest::MissingProgram({QStringLiteral("sox")}); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is needed";
    const QString tone = fTemp.path() + QStringLiteral("/tone.wav");
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                                                        QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                                        QStringLiteral("16"), tone, QStringLiteral("synth"),
                                                        QStringLiteral("60"), QStringLiteral("sine"), QStringLiteral("440")}),
              0);
    TSide a, b;
    ASSERT_NO_FATAL_FAILURE(Install(a, QStringLiteral("a"), QStringLiteral("10001")));
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002")));
    // No sound card here: the messengers take the test devices, and 李四's microphone plays the tone.
    for (TSide* side : {&a, &b})
        side->Env.insert(QStringLiteral("QX_MEDIA_BACKEND"), QStringLiteral("test"));
    b.Env.insert(QStringLiteral("QX_AUDIO_INPUT"), tone);
    ASSERT_NO_FATAL_FAILURE(StartMessenger(a));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(b));
    ASSERT_NO_FATAL_FAILURE(AnswerHotKeyBoxes(b));

    // 张三 clicks 语音聊天室 in his window with 李四, who is ticked already: 确定.
    const QString toB = ChatWindow(a, b.Login, QStringLiteral("李四(10002)"));
    ASSERT_FALSE(toB.isEmpty());
    const QString add = ClickUntilShown(toB, QPoint(338, 47), QStringLiteral("添加用户"));
    ASSERT_FALSE(add.isEmpty());
    Keys(add, {QStringLiteral("Tab"), QStringLiteral("space")});

    // His room opens, and 李四 is invited: he takes the invitation and is in the room too.
    const QString room = QStringLiteral("多人语音(10001)");
    const QString ownerRoom = WaitWindow(room, 30000, a);
    ASSERT_FALSE(ownerRoom.isEmpty());
    const QString invite = WaitWindow(QStringLiteral("多人语音邀请"), 30000, b);
    ASSERT_FALSE(invite.isEmpty());
    SaveShot(invite, QStringLiteral("invite"));
    Keys(invite, {QStringLiteral("space")});
    const QString guestRoom = WaitWindow(room, 30000, b);
    ASSERT_FALSE(guestRoom.isEmpty());

    // Both open the speakers' page (多人语音, the tab on the right of the
    // right-hand panel); 李四 takes the microphone (the 排麦 picture below
    // the speakers). The first speaker's strip, under the first slot's
    // picture, shows his name to both.
    const QString images = a.Root + QStringLiteral("/GXQM/Images/");
    const QImage emptySlot = QImage(images + QStringLiteral("worldCam.bmp"))
                                 .scaled(95, 71, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QRect slot;
    for (const QString& room : {ownerRoom, guestRoom}) {
        const TRoomLooks looks = RoomLooks(SettledShot(room), images);
        ASSERT_FALSE(looks.VoiceTab.isNull()) << "no 多人语音 tab in the room window";
        ASSERT_TRUE(ClickUntilChanged(room, looks.VoiceTab.center(), looks.PanelBody));
        SaveShot(room, room == ownerRoom ? QStringLiteral("speakers") : QStringLiteral("guest-speakers"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return !(slot = FindPicture(SettledShot(room), emptySlot, true)).isNull(); }, 10000))
            << "the speakers' slots do not show";
    }
    const QRect firstStrip(slot.left(), slot.bottom() + 1, 96, 28), firstName(slot.left(), slot.bottom() + 14, 40, 14);
    const QRect mic = FindPicture(SettledShot(guestRoom), QImage(images + QStringLiteral("mai1.bmp")));
    ASSERT_FALSE(mic.isNull()) << "no 排麦 picture in the room window";
    ASSERT_TRUE(ClickUntilChanged(guestRoom, mic.center(), firstStrip));
    const QImage name = SettledShot(guestRoom).copy(firstName);
    // The tone he speaks shows in his slot's level meter: its bar begins green.
    const auto levelShows = [&] {
        const QImage shot = SettledShot(guestRoom);
        for (int y = firstStrip.top(); y < firstStrip.top() + 10; ++y)
            for (int x = slot.left() + 1; x < slot.left() + 26; ++x)
                if (shot.pixelColor(x, y) == QColor(0, 255, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(qxtest::WaitFor(levelShows, 10000));
    SaveShot(guestRoom, QStringLiteral("speaking"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return SettledShot(ownerRoom).copy(firstName) == name; }, 10000));
    SaveShot(ownerRoom, QStringLiteral("listening"));

    // 张三 records the first speaker's window: 录制, then 确定 in its dialog
    // (1号窗口 into the default file), later 停止 on the same button.
    const QRect recordPicture = RoomLooks(SettledShot(ownerRoom), images).Record;
    ASSERT_FALSE(recordPicture.isNull()) << "no 录制 picture in the room's tool bar";
    const QPoint record = recordPicture.center();
    const QString dialog = ClickUntilShown(ownerRoom, record, QStringLiteral("录制视频"));
    ASSERT_FALSE(dialog.isEmpty());
    SaveShot(dialog, QStringLiteral("record"));
    PressButton(dialog, 2);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !HasWindow(QStringLiteral("录制视频")); }, 10000));
    const QDir cache(a.Root + QStringLiteral("/GXQM/Users/10001/CacheFiles"));
    const QStringList pattern{QStringLiteral("视频文件*.mpg")};
    ASSERT_TRUE(qxtest::WaitFor([&] { return !cache.entryList(pattern, QDir::Files).isEmpty(); }, 10000));
    // The button's caption under its picture turns to 停止.
    ASSERT_TRUE(ClickUntilChanged(ownerRoom, record, recordPicture.adjusted(-12, 0, 12, 20)));
    // The recording is a whole MPEG stream: a sequence header, and the end
    // code once stopped. (Rooms carry voice, not video: it holds no pictures.)
    QByteArray recorded;
    EXPECT_TRUE(qxtest::WaitFor(
        [&] {
            const QStringList files = cache.entryList(pattern, QDir::Files);
            recorded = files.isEmpty() ? QByteArray() : qxtest::ReadFileBytes(cache.filePath(files.front()));
            return recorded.endsWith(QByteArray::fromHex("000001b7"));
        },
        10000));
    EXPECT_TRUE(recorded.startsWith(QByteArray::fromHex("000001b3"))) << recorded.toHex().left(64).constData();
}

TEST_F(InstalledRoadsTest, AnOfflineFileArrivesAfterTheFriendLogsInAndComesBackWhenPutOff)
{
    TSide a, b;
    ASSERT_NO_FATAL_FAILURE(Install(a, QStringLiteral("a"), QStringLiteral("10001")));
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002")));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(a));
    const QString source = fTemp.path() + QStringLiteral("/notes.txt");
    ASSERT_TRUE(qxtest::WriteFileBytes(source, QByteArray(70000, 'n')));

    // 李四 is offline: 张三 sends him the file through 传文件's 单人离线文件传输.
    const QString toB = ChatWindow(a, b.Login, QStringLiteral("李四(10002)"));
    ASSERT_FALSE(toB.isEmpty());
    const QPoint sendFile(95, 47);
    QString dialog;
    for (int attempt = 0; attempt < 3 && dialog.isEmpty(); ++attempt)
        if (ChooseFromMenu(toB, sendFile, QStringLiteral("s"), a))
            dialog = WaitWindow(QStringLiteral("发送离线文件"), 10000);
    ASSERT_FALSE(dialog.isEmpty());
    TypeText(dialog, source);
    Keys(dialog, {QStringLiteral("Return")});
    // Uploaded: the stand-in keeps it for 李四.
    const QString offline = fTemp.path() + QStringLiteral("/standin-data/offline.sqlite");
    ASSERT_TRUE(qxtest::WaitFor(
        [&] { return !Rows(offline, QStringLiteral("SELECT file_id FROM offline_receivers"), 1).isEmpty(); }, 30000));

    // 李四 logs in; his messenger asks for waiting files after the friend
    // list, and the offer opens his window with 张三.
    ASSERT_NO_FATAL_FAILURE(StartMessenger(b));
    const QString fromA = WaitWindow(QStringLiteral("张三(10001)"), 30000, b);
    ASSERT_FALSE(fromA.isEmpty());
    ASSERT_NO_FATAL_FAILURE(AnswerHotKeyBoxes(b));
    // He puts it off (下次再接收, the offer's third link): the offer goes.
    ASSERT_TRUE(ClickLink(fromA, 2));
    SaveShot(fromA, QStringLiteral("put-off"));
    // 传文件's 接收离线文件 asks again, and the file is offered again: he takes it with 接收.
    bool offered = false;
    for (int attempt = 0; attempt < 3 && !offered; ++attempt)
        offered = ChooseFromMenu(fromA, sendFile, QStringLiteral("r"), b) && ClickLink(fromA);
    EXPECT_TRUE(offered);
    const QString received = b.Root + QStringLiteral("/GXQM/Users/10002/我接收到的文件/notes.txt");
    EXPECT_TRUE(qxtest::WaitFor([&] { return qxtest::ReadFileBytes(received) == QByteArray(70000, 'n'); }, 30000));
    SaveShot(fromA, QStringLiteral("received"));
}

TEST_F(InstalledRoadsTest, APageRecommendedFromTheBrowserReachesTheChosenFriend)
{
    TSide a, b;
    ASSERT_NO_FATAL_FAILURE(Install(a, QStringLiteral("a"), QStringLiteral("10001")));
    ASSERT_NO_FATAL_FAILURE(Install(b, QStringLiteral("b"), QStringLiteral("10002")));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(a));
    ASSERT_NO_FATAL_FAILURE(StartMessenger(b));
    ASSERT_NO_FATAL_FAILURE(AnswerHotKeyBoxes(b));
    const QString page = fTemp.path() + QStringLiteral("/reading.html");
    ASSERT_TRUE(qxtest::WriteFileBytes(page, "<html><head><title>Reading list</title></head><body>Books</body></html>"));

    // 张三 opens the page in his browser.
    QProcess* browser = Start(a.Root + QStringLiteral("/QXExplorer"), {QUrl::fromLocalFile(page).toString()}, a.Env);
    const QString window = WaitWindow(QRegularExpression(QStringLiteral("Reading list")), 60000, browser);
    ASSERT_FALSE(window.isEmpty());
    // He clicks 推荐 (the arrow at the top right): his messenger asks whom to.
    const QRect frame = Geometry(window);
    const QString add = ClickUntilShown(window, QPoint(frame.width() - 99, 15), QStringLiteral("添加用户"));
    SaveShot(window, QStringLiteral("browser"));
    ASSERT_FALSE(add.isEmpty());
    const QString picker = WaitWindow(QStringLiteral("选择用户"));
    ASSERT_FALSE(picker.isEmpty());
    // The group 同事 comes first, open: he ticks 李四 below it, not 王五; 确定 follows the list.
    Keys(picker, {QStringLiteral("Home"), QStringLiteral("Down"), QStringLiteral("space")});
    SaveShot(picker, QStringLiteral("picked"));
    Keys(add, {QStringLiteral("Tab"), QStringLiteral("space")});

    // 李四's messenger gets the page's title and address and keeps them with 张三's messages.
    const QString url = QUrl::fromLocalFile(page).toString();
    EXPECT_TRUE(qxtest::WaitFor(
        [&] {
            const QString stored = StoredMessages(b, QStringLiteral("TeamID <= 0")).join(QLatin1Char('\n'));
            return stored.contains(QStringLiteral("Reading list")) && stored.contains(url);
        },
        30000))
        << StoredMessages(b, QStringLiteral("TeamID <= 0")).join(QLatin1Char('\n')).toStdString();
}
