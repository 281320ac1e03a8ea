// Server frames that carry names, hashes and paths (team faces, head images,
// relayed files, offline files, web-tab icons, contact records) into a
// logged-in engine through its real handlers, which write the files and
// delete the ones that fail their checks. Whatever the names spell, nothing
// outside the user's folder is created, removed or changed: bait files
// around it must stay as they were.
#include "FuzzWorld.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/settings/ClientSettings.h"
#include "platform/MainThread.h"
#include "standin/http/StandinHttpServer.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>

namespace {

using qxfuzz::World;

// The frames whose fields become file names; an input's first byte picks one.
const uint8_t kCodes[] = {QxCmd::TeamFaceAvailable, QxCmd::HeadImageChanged, QxCmd::FileOffer,
                          QxCmd::TeamFaceOffer,     QxCmd::HeadImageOffer,   QxCmd::OfflineFileNotice,
                          QxCmd::OfflineFileOffer,  QxCmd::WebTabs,          QxCmd::UserInformation,
                          QxCmd::FriendList,        QxCmd::ContactStateChange};

World* TheWorld = nullptr;
TStandinHttpServer* Web = nullptr;
TQuorvixClient* Alice = nullptr;
QString Sandbox;  // Alice's user folder: hers to write in
QMap<QString, QString> Outside;

const char* const kBait[] = {"victim.txt", "victim.JPG", "x/victim.txt", "x/victim.JPG", "x/victim",
                             "victim",     "Faces/a.gif"};

// Every file of the world outside the sandbox, with what identifies its
// contents. The engine's own settings files in the program folder are
// rewritten by a login: only their presence counts.
QMap<QString, QString> Snapshot()
{
    QMap<QString, QString> files;
    QDirIterator it(TheWorld->Temp.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(Sandbox) || path.startsWith(TheWorld->Temp.path() + QStringLiteral("/server")) ||
            path.startsWith(TheWorld->Temp.path() + QStringLiteral("/config")))
            continue;
        const QFileInfo info(path);
        bool settings = false;
        for (const char* name : qxfuzz::kSettings)
            settings = settings || info.fileName() == QLatin1String(name);
        files.insert(path, settings ? QString() : QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

void LayBait(const QString& folder)
{
    for (const char* name : kBait) {
        const QString path = folder + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("bait") != 4)
            qxfuzz::Fail("cannot lay bait");
    }
}

QByteArray Tagged(uint8_t index, const TPacketWriter& w) { return QByteArray(1, char(index)) + w.Frame().mid(3); }

uint8_t IndexOf(uint8_t code)
{
    for (uint8_t i = 0; i < std::size(kCodes); ++i)
        if (kCodes[i] == code)
            return i;
    qxfuzz::Fail("no such code");
}

// Seeds: each frame with hostile names, in the layout the stand-in writes.
void WriteSeeds(const QString& folder)
{
    const QString names[] = {QStringLiteral("../../x/victim.txt"), QStringLiteral("..\\..\\victim"),
                             QStringLiteral("/tmp/../victim.JPG"), QStringLiteral("x/.."),
                             QStringLiteral("0123456789abcdef0123456789abcdef.gif")};
    int n = 0;
    auto seed = [&](const TPacketWriter& w) {
        qxfuzz::WriteSeed(folder, QStringLiteral("seed-%1").arg(n++, 3, 10, QLatin1Char('0')), Tagged(IndexOf(w.Code()), w));
    };
    for (const QString& name : names) {
        seed(TPacketWriter(QxCmd::TeamFaceAvailable).WriteTextToEnd(name, "name"));
        seed(TPacketWriter(QxCmd::HeadImageChanged)
                 .WriteShortText(QStringLiteral("bob"), "login")
                 .WriteShortText(QString(name).remove(QStringLiteral(".gif")), "hash")
                 .WriteByte(1, "type"));
        for (const uint8_t code : {QxCmd::FileOffer, QxCmd::TeamFaceOffer})
            seed(TPacketWriter(code).WriteShortText(name, "name").WriteInt64(4, "size").WriteInteger(7, "sender"));
        seed(TPacketWriter(QxCmd::OfflineFileNotice)
                 .WriteShortText(QStringLiteral("bob"), "login")
                 .WriteShortText(name, "name")
                 .WriteInt64(4, "size")
                 .WriteInteger(3, "id")
                 .WriteShortText(QStringLiteral("127.0.0.1"), "address")
                 .WriteWord(1, "port"));
        seed(TPacketWriter(QxCmd::OfflineFileOffer)
                 .WriteShortText(QStringLiteral("bob"), "login")
                 .WriteShortText(name, "name")
                 .WriteInt64(4, "size")
                 .WriteInteger(7, "sender")
                 .WriteInteger(3, "id"));
        seed(TPacketWriter(QxCmd::WebTabs).WriteByte(1).WriteTextToEnd(
            QStringLiteral("Tab\nhttp://127.0.0.1/\n%1\nGET\n\n").arg(name), "tabs"));
    }
    seed(TPacketWriter(QxCmd::HeadImageOffer)
             .WriteBytes(QByteArray(16, 'A'), "digest")
             .WriteByte(1, "type")
             .WriteInt64(4, "size")
             .WriteInteger(7, "sender")
             .WriteShortText(QStringLiteral("../bob"), "login"));
    // The contact records of a real log-in, whose hashes name head images.
    auto alice = TheWorld->NewClient();
    alice->Dispatcher().OnFrame = [&](uint8_t code, const char* body, int size) {
        for (uint8_t i = 0; i < std::size(kCodes); ++i)
            if (kCodes[i] == code)
                qxfuzz::WriteSeed(folder, QStringLiteral("login-%1").arg(n++, 3, 10, QLatin1Char('0')),
                                  QByteArray(1, char(i)) + QByteArray(body, size));
    };
    if (!World::LogIn(*alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in");
    alice->Dispatcher().OnFrame = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qxfuzz::StartQt<QGuiApplication>(*argv);
    TheWorld = new World;
    Web = new TStandinHttpServer(TheWorld->Temp.path() + QStringLiteral("/web"));
    if (!Web->Listen(0))
        qxfuzz::Fail("the web server does not listen");
    TheWorld->LoginService->FaceServerURL = Web->BaseURL() + QStringLiteral("/face");
    TheWorld->LoginService->HeadImageServerURL = Web->BaseURL() + QStringLiteral("/head");
    qxfuzz::WriteSeedsIfAsked(*argc, *argv, [](const QString& f) { WriteSeeds(f); });
    Alice = TheWorld->NewClient().release();
    if (!World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in");
    Sandbox = Alice->Settings().Folders().GetUserFolder();
    if (!Sandbox.endsWith(QLatin1Char('/')))
        Sandbox += QLatin1Char('/');
    // Bait where a name that climbs out of a user subfolder lands, and files
    // the web server answers for such names.
    const QString program = QFileInfo(Sandbox + QStringLiteral("..")).canonicalFilePath() + QLatin1Char('/');
    LayBait(program);
    LayBait(TheWorld->Temp.path() + QLatin1Char('/'));
    LayBait(Web->Folder() + QStringLiteral("/face/"));
    LayBait(Web->Folder() + QStringLiteral("/head/"));
    Outside = Snapshot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (!Alice->IsLoggedIn() && !World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in again");
    const uint8_t code = kCodes[data[0] % std::size(kCodes)];
    const int length = int(std::min<size_t>(size - 1, 4000)) + 3;
    QByteArray frame(3, '\0');
    frame[0] = char(code);
    frame[1] = char(length & 0xFF);
    frame[2] = char((length >> 8) & 0xFF);
    frame.append(reinterpret_cast<const char*>(data + 1), length - 3);
    Alice->Dispatcher().Reset();
    Alice->Dispatcher().Feed(frame);
    // Downloads write and the chat's handler deletes when they end.
    WaitUntil([] { return Alice->DownloadsUnderWay() == 0; }, 5000);
    QCoreApplication::processEvents();
    if (Snapshot() != Outside)
        qxfuzz::Fail("a file outside the user's folder was created, removed or changed");
    return 0;
}
