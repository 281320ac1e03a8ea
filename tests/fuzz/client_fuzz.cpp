// Server frames into a logged-in engine through its real dispatcher and
// handlers: whatever a hostile server sends, the engine neither crashes nor
// hangs, its contact model stays whole (every record reachable under its
// own login, one record per login, the stranger list bounded), and the names
// it takes from the server (faces, head images, files) create or remove
// nothing outside its own folder: files planted around and inside it stay
// as they are.
#include "FuzzWorld.h"

#include "engine/model/ContactModel.h"
#include "engine/model/PlausibleLogin.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "tests/support/ServerFrames.h"

#include <QDirIterator>
#include <algorithm>
#include <QGuiApplication>
#include <QMap>
#include <QSet>

namespace {

using qxfuzz::World;

World* TheWorld = nullptr;
TQuorvixClient* Alice = nullptr;

// The engine's program folder lies three folders below the sandbox.
const QString kDepth = QStringLiteral("a/b/c/");
// Planted files the engine must never touch: around its folder, and inside
// it where it keeps nothing of its own.
const char* const kVictims[] = {"victim.txt",
                                "victim.JPG",
                                "a/x/victim.txt",
                                "a/b/x/victim.JPG",
                                "a/b/c/x/victim.txt",
                                "a/b/c/x/victim.JPG",
                                "a/b/c/client0/victim.txt",
                                "a/b/c/client0/x/victim.JPG",
                                "a/b/c/client0/Users/x/victim.JPG",
                                "a/b/c/client0/Users/alice/x/victim.JPG",
                                "a/b/c/client0/Users/alice/x/victim.txt"};
QMap<QString, qint64> Outside;  // path -> size, outside the engine's folder, as it was at the start

// Every file under the sandbox outside the engine's own folder (and outside
// the stand-in's and the settings' folders, which are not the engine's to keep).
QMap<QString, qint64> FilesOutside()
{
    const QString root = TheWorld->Temp.path() + QLatin1Char('/');
    const QStringList own{root + kDepth + QStringLiteral("client0/"), root + QStringLiteral("server/"),
                          root + QStringLiteral("config/")};
    QMap<QString, qint64> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (std::none_of(own.begin(), own.end(), [&](const QString& o) { return path.startsWith(o); }))
            files.insert(path, it.fileInfo().size());
    }
    return files;
}

void PlantVictims()
{
    // The server offers the same names as faces and head images: a download
    // to a climbing path would reach the planted files.
    for (const char* served : {"face/victim.JPG", "face/victim.txt", "head/victim.JPG"}) {
        const QString path = TheWorld->Web->Folder() + QLatin1Char('/') + QLatin1String(served);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("served bytes") != 12)
            qxfuzz::Fail("cannot write a served file");
    }
    for (const char* name : kVictims) {
        const QString path = TheWorld->Temp.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("not a picture") != 13)
            qxfuzz::Fail("cannot plant a file");
    }
    Outside = FilesOutside();
}

void CheckSandbox()
{
    for (const char* name : kVictims) {
        QFile f(TheWorld->Temp.path() + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != "not a picture")
            qxfuzz::Fail("a planted file was removed or overwritten");
    }
    if (FilesOutside() != Outside)
        qxfuzz::Fail("a file outside the engine's folder was created, removed or changed");
}

template <class T>
void CheckList(const TKeyedList<T>& list, const char* what)
{
    QSet<QString> keys;
    for (const auto& entry : list) {
        if (!entry.Object)
            qxfuzz::Fail(what);
        if (list.Find(entry.Key) != entry.Object)
            qxfuzz::Fail(what);  // a record not reachable under its own key
        keys.insert(entry.Key.toLower());
    }
    if (keys.size() != list.Count())
        qxfuzz::Fail(what);  // two records under one key
}

void CheckModel(TQuorvixClient& c)
{
    const TContactModel& m = c.Model();
    CheckList(m.Friends, "friends");
    CheckList(m.Strangers, "strangers");
    CheckList(m.Blacklist, "blacklist");
    CheckList(m.OtherUsers, "other users");
    CheckList(m.Groups, "groups");
    CheckList(m.Teams, "teams");
    for (const auto* list : {&m.Friends, &m.Strangers, &m.Blacklist, &m.OtherUsers})
        for (const auto& entry : *list)
            if (entry.Object->LoginName.compare(entry.Key, Qt::CaseInsensitive) != 0)
                qxfuzz::Fail("a user record under another login");
    for (const auto& entry : m.Teams)
        if (entry.Key != QString::number(entry.Object->TeamID))
            qxfuzz::Fail("a team under another id");
    if (m.OtherUsers.Count() > TContactModel::MaxOtherUsers)
        qxfuzz::Fail("unbounded other users");
    // What a damaged frame says of a user never becomes a record.
    for (const auto* list : {&m.Friends, &m.Strangers, &m.Blacklist, &m.OtherUsers}) {
        for (const auto& entry : *list) {
            const TQuorvixUser& u = *entry.Object;
            if (!IsPlausibleLogin(entry.Key))
                qxfuzz::Fail("a record of a login no account can have");
            if (!IsDecodedText(u.DisplayName) || !IsDecodedText(u.Watchword) || !IsDecodedText(u.LeaveMessage))
                qxfuzz::Fail("a record holding text that did not decode");
        }
    }
    for (const auto& entry : m.Strangers)
        if (m.Friends.Contains(entry.Key) || m.Blacklist.Contains(entry.Key))
            qxfuzz::Fail("a friend or blocked login also listed as a stranger");
}

// Frames a middle damaged on the way: a byte of a login turned into a letter
// or a byte no code page 936 text has, texts cut inside a character.
void WriteDamagedSeeds(const QString& folder)
{
    const QByteArray badText("NON\xFF\x80(10002)");
    const QString badLogins[] = {QStringLiteral("100F2"), QStringLiteral("1") + QChar(0xFFFD) + QStringLiteral("002"),
                                 QStringLiteral("123456789012"), QStringLiteral("K0002 ")};
    int n = 0;
    auto seed = [&](const char* what, const TPacketWriter& w) {
        qxfuzz::WriteSeed(folder, QStringLiteral("damaged-%1-%2").arg(QLatin1String(what)).arg(n++), w.Frame());
    };
    for (const QString& login : badLogins) {
        seed("message", qxtest::ChatMessageFrame(login, "hi", 5, 45000.5));
        seed("blacklisted", TPacketWriter(QxCmd::AddedToBlacklist).WriteShortText(login, "login"));
        seed("state", TPacketWriter(QxCmd::ContactStateChange).WriteShortText(login, "login").WriteByte(1));
    }
    seed("message-text", qxtest::ChatMessageFrame(QStringLiteral("bob"), badText, 6, 45000.5));
    seed("name", TPacketWriter(QxCmd::ContactDisplayName)
                     .WriteShortText(QStringLiteral("bob"), "login")
                     .WriteShortBytes(badText, "name")
                     .WriteShortText(QString(), "watchword"));
    seed("leave", TPacketWriter(QxCmd::ContactStateChange)
                      .WriteShortText(QStringLiteral("alice"), "login")
                      .WriteByte(2)
                      .WriteShortBytes(badText, "leave"));
    seed("information", qxtest::UserInformationFrame(QStringLiteral("carol"), badText));
    // A friend list part whose second record lost a digit to a letter.
    QString record;
    for (const QString& login : {QStringLiteral("bob"), QStringLiteral("1O002")})
        record += login + QStringLiteral("\n1\nNONE\nNONE\nNONE\n0\nNONE\nNONE\nNONE\nNONE\n0\n0\nNONE\n1\n") + login +
                  QLatin1Char('\n');
    seed("friends", TPacketWriter(QxCmd::FriendList).WriteSmallInt(2).WriteWord(0).WriteSmallInt(2).WriteTextToEnd(record, "records"));
}

// A session as the real server writes it: Alice's log-in (friend list,
// groups, team), Bob coming online, a message and a team message from him,
// Bob going away. Every frame Alice receives is one seed.
void WriteSeeds(World& world, const QString& folder)
{
    auto alice = world.NewClient();
    int n = 0;
    alice->Dispatcher().OnFrame = [&](uint8_t code, const char* body, int size) {
        QByteArray frame(3, '\0');
        const int length = size + 3;
        frame[0] = char(code);
        frame[1] = char(length & 0xFF);
        frame[2] = char((length >> 8) & 0xFF);
        frame.append(body, size);
        qxfuzz::WriteSeed(folder, QStringLiteral("frame-%1-%2").arg(n++, 3, 10, QLatin1Char('0')).arg(code, 2, 16, QLatin1Char('0')), frame);
    };
    if (!World::LogIn(*alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in");
    auto bob = world.NewClient();
    if (!World::LogIn(*bob, QStringLiteral("bob")))
        qxfuzz::Fail("bob cannot log in");
    bob->GetUser(QStringLiteral("alice"), false)->GetPtoPBox()->SendChatMessage(QString(), QStringLiteral("你好"));
    bob->SendTeamMessage(7, QString(), QStringLiteral("team hello"));
    WaitUntil([] { return false; }, 1000);
    bob->Logout();
    WaitUntil([] { return false; }, 500);
    alice->Dispatcher().OnFrame = nullptr;
    // Names that climb out of the folder they are meant for, as a hostile
    // server would send them.
    const QString climbs[] = {QStringLiteral("../x/victim.JPG"),       QStringLiteral("../../x/victim.JPG"),
                              QStringLiteral("../../../x/victim.txt"), QStringLiteral("../../../../x/victim.JPG"),
                              QStringLiteral("..\\..\\victim.txt"),   QStringLiteral("../../../../../victim"),
                              QStringLiteral("../../x/victim")};
    for (const QString& name : climbs) {
        n++;
        TPacketWriter face(QxCmd::TeamFaceAvailable);
        face.WriteTextToEnd(name, "name");
        qxfuzz::WriteSeed(folder, QStringLiteral("hostile-face-%1").arg(n), face.Frame());
        TPacketWriter head(QxCmd::HeadImageChanged);
        head.WriteShortText(QStringLiteral("bob"), "login").WriteShortText(name, "hash").WriteByte(1, "type");
        qxfuzz::WriteSeed(folder, QStringLiteral("hostile-head-%1").arg(n), head.Frame());
    }
    WriteDamagedSeeds(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qxfuzz::StartQt<QGuiApplication>(*argv);
    TheWorld = new World;
    qxfuzz::WriteSeedsIfAsked(*argc, *argv, [](const QString& f) { WriteSeeds(*TheWorld, f); });
    TheWorld->FolderPrefix = kDepth;
    Alice = qxfuzz::World::KeepUntilExit(TheWorld->NewClient());
    if (!World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in");
    PlantVictims();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A server that broke the stream ended the session: log in again, as the
    // user would, so that every input meets a logged-in engine.
    if (!Alice->IsLoggedIn() && !World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in again");
    Alice->Dispatcher().Reset();
    Alice->Dispatcher().Feed(reinterpret_cast<const char*>(data), int(size));
    QCoreApplication::processEvents();
    CheckModel(*Alice);
    CheckSandbox();
    return 0;
}
