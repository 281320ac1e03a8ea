// Offline messages delivered at login: 5,000 messages from 500 contacts wait
// on the stand-in, the messenger logs in with no chat window open, and the
// time runs from the first message event until the last message is queued
// and the latest-contacts page is ordered. Reference, same run: the same
// login and events into an engine whose message handler does nothing. A
// second figure runs with saving to the history store on.
#include "bench/support/BenchSupport.h"
#include "bench/support/StandinSeed.h"
#include "chat/ChatWindows.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixMessage.h"
#include "engine/settings/ClientSettings.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "chat/windows/MessageArrival.h"
#include "shell/main/NoChatWindows.h"
#include "chat/windows/UnreadMessages.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListItems.h"
#include "ui/contacts/QuorvixContacterListView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kContacts = 500;
constexpr int kMessages = 5000;
const QString kOwner = QStringLiteral("30000");

// Contacts are numbered from 30001, so indices 0 to 499 map to 30001 to 30500.
QString Contact(int i) { return QString::number(30001 + i); }

// The main window's effects: the latest-contacts page is a real contact view;
// flashes and sound only count.
class TBenchSignals : public IArrivalSignals {
public:
    TQuorvixContacterListView Latest;
    int Effects = 0;
    void StartUserItemFlash(const QString&) override { ++Effects; }
    void StartTeamItemFlash(int) override { ++Effects; }
    void PlayMessageSound() override { ++Effects; }
    void StartTrayFlash() override { ++Effects; }
    void AlertWindow(QWidget*) override {}
    void BringToFront(QWidget*) override {}
    void LatestContact(const QString& login) override
    {
        // Adding a login only once and then moving it to the top keeps one item per contact, which
        // RunOnce checks as exactly 500 after delivery.
        if (Latest.Items().IndexOf(login) < 0)
            Latest.Items().Add(login);
        if (TQuorvixContacterListItem* item = Latest.Items().Find(login))
            item->MoveToTop();
    }
};

enum class TRun { Reference, Ours, OursSaving };

// Milliseconds from the first message event to the last one handled.
double RunOnce(TRun run, const QString& root, TStandinServer& server, TChatService& chat)
{
    for (int i = 0; i < kMessages; ++i) {
        TPacketWriter w(QxCmd::ChatMessage, 96);
        w.WriteShortText(kOwner, "claim").WriteCardinal(uint32_t(i + 1)).WriteTime(46000.0 + i / 86400.0);
        w.WriteShortText(QStringLiteral("\"宋体\", 9, [], [clBlack]"), "font");
        w.WriteLongText(QStringLiteral("离线消息 %1").arg(i), "text");
        TRelayedPacket packet;
        packet.Code = QxCmd::ChatMessage;
        packet.Sender = Contact(i % kContacts);
        // The stored packet keeps the frame's body without the writer's header.
        packet.Rest = w.Frame().mid(TPacketWriter::HeaderLength);
        chat.OfflineMessages().Add(kOwner, packet);
    }
    // Each run gets its own user folder, run0 to run2 by the enum's value.
    const QString folder = root + QStringLiteral("/run%1/").arg(int(run));
    Timing timing;
    // Set to 10,000, twice the number of messages queued.
    timing.ReceivedMessagesLimit = kMessages * 2;
    auto client = qxbench::NewClient(folder, server.Port(), timing);
    TNoChatWindows windows;
    TUnreadMessages queue;
    TBenchSignals signals_;
    TMessageArrival arrival(*client, windows, queue, signals_);
    std::unique_ptr<TQuorvixDBHistory> history;
    if (run == TRun::OursSaving) {
        history = std::make_unique<TQuorvixDBHistory>(*client);
        arrival.History = [&] { return history.get(); };
    }
    arrival.Settings.AutoSaveMessage = run == TRun::OursSaving;
    // The reference binds no arrival handling, so the wrapper below only forwards to whatever
    // handler the client already has, if any.
    if (run != TRun::Reference)
        arrival.BindEngineEvents();
    // The existing handler is saved before being replaced, so the wrapper can time each event and
    // still call it.
    auto handler = client->OnReceivedMessage;
    int handled = 0;
    QElapsedTimer clock;
    client->OnReceivedMessage = [&](QObject* sender, const std::shared_ptr<TQuorvixMessage>& m) {
        // The clock starts at the first message event, not at login, so login time stays out of
        // the figure.
        if (handled == 0)
            clock.start();
        if (handler)
            handler(sender, m);
        ++handled;
    };
    // The store opens once the user folder exists, as the main window opens it after login.
    client->OnLoginResult = [&](QObject*, TQuorvixLoginResultType type, const QString&) {
        // Only the saving run opens a store; the template is copied into the user folder, which is
        // known once login succeeds.
        if (type == rtLoginOK && history) {
            const QString file = client->Settings().Folders().GetUserFolder() + QStringLiteral("MessageHistory.DAT");
            QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file);
            history->Open(file);
        }
    };
    if (!qxbench::LogIn(*client, kOwner)) {
        std::fprintf(stderr, "login failed\n");
        std::exit(1);
    }
    // Waits up to 120 s for all 5,000 messages.
    if (!qxbench::Pump([&] { return handled >= kMessages; }, 120000)) {
        std::fprintf(stderr, "only %d of %d messages arrived\n", handled, kMessages);
        std::exit(1);
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    // The run is rejected unless there is one queue entry and one latest-page item per contact,
    // 500 of each.
    if (run != TRun::Reference && (queue.EntryCount() != kContacts || signals_.Latest.Items().Count() != kContacts)) {
        std::fprintf(stderr, "queue %d entries, latest page %d items\n", queue.EntryCount(), signals_.Latest.Items().Count());
        std::exit(1);
    }
    // Contact 0 should hold 5000 / 500 = 10 saved messages.
    if (history && history->GetMessagesPage(-1, kOwner, Contact(0), 0, 0, 1, 100).TotalCount != kMessages / kContacts) {
        std::fprintf(stderr, "the history store does not hold the messages\n");
        std::exit(1);
    }
    client->Logout();
    // Runs the event loop for 200 ms so the logout settles before the next run.
    qxbench::Pump([&] { return false; }, 200);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Debug and info output of the qx categories is turned off during the timed runs.
    QLoggingCategory::setFilterRules(QStringLiteral("qx.*.debug=false\nqx.*.info=false"));
    QTemporaryDir temp;
    qxbench::UseOwnUserFolders(temp.path());
    qxbench::TBenchStandin standin(temp.path() + QStringLiteral("/server"));
    if (!standin.Start(kOwner, kContacts, Contact))
        return 1;
    const double reference = RunOnce(TRun::Reference, temp.path(), standin.Server, standin.Chat);
    const double ours = RunOnce(TRun::Ours, temp.path(), standin.Server, standin.Chat);
    const double saving = RunOnce(TRun::OursSaving, temp.path(), standin.Server, standin.Chat);
    std::printf("offline delivery of %d messages from %d contacts, no windows open\n", kMessages, kContacts);
    std::printf("  reference (empty handler): %.1f ms\n", reference);
    // The ratio is ours over the empty-handler reference from the same process.
    std::printf("  ours (queue, latest page): %.1f ms   ratio %.2f (goal <= 2)\n", ours, ours / reference);
    std::printf("  ours with AutoSaveMessage: %.1f ms   ratio %.2f\n", saving, saving / reference);
    return 0;
}
