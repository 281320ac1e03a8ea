// Server frames into a logged-in engine through its real dispatcher and
// handlers: whatever a hostile server sends, the engine neither crashes nor
// hangs, and its contact model stays whole (every record reachable under its
// own login, one record per login, the stranger list bounded).
#include "FuzzWorld.h"

#include "engine/model/ContactModel.h"

#include <QGuiApplication>
#include <QSet>

namespace {

using qxfuzz::World;

World* TheWorld = nullptr;
TQuorvixClient* Alice = nullptr;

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
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qxfuzz::StartQt<QGuiApplication>(*argv);
    TheWorld = new World;
    qxfuzz::WriteSeedsIfAsked(*argc, *argv, [](const QString& f) { WriteSeeds(*TheWorld, f); });
    Alice = TheWorld->NewClient().release();
    if (!World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in");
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
    return 0;
}
