/*
 * Tests offline file transfers against the fixture's offline server (`fOffline`) and store
 * (`fOfflineStore`). `Upload` asks for the upload server's address, opens a link and starts the
 * upload once it connects. It then waits for completion and checks the speed reports along the
 * way. `Download` opens a link tagged with a notice's identifier and accepts the transmitter
 * offered in the request callback, writing to a chosen path. The tests cover announcements,
 * several receivers, an empty file, a dropped link and a retry, a refused upload, connect
 * failures, and a link freed mid-connect. Handlers capture test locals by reference.
 */
#include "TransferFixture.h"

#include "platform/TickCount.h"

#include <QCoreApplication>

namespace {

// One announcement as the client's callback reports it; `Id` 0 means none has arrived yet, which
// is what the waits below test for.
struct Notice {
    QString Sender, Name, Address;
    int64_t Size = -1;
    int Id = 0;
    int Port = 0;
};

}  // namespace

class OfflineFileTest : public TransferTest {
protected:
    // A's upload of source for receivers; returns whether it completed.
    bool Upload(TQuorvixClient& a, const QString& source, const QString& receivers)
    {
        // `port` stays 0 until the server answers, and the wait below polls for that change.
        QString ip;
        int port = 0;
        a.OnGettedLeaveFileUploadIPPort = [&](QObject*, const QString& AIP, int APort) {
            ip = AIP;
            port = APort;
        };
        a.RequestLeaveFileServer();
        if (!qxtest::WaitFor([&] { return port != 0; }))
            return false;
        // The address handed out must point at the fixture's own offline server.
        EXPECT_EQ(port, fOffline->Port());
        TQXLeaveFileTcp& link = NewLink(a, 0, 1);
        std::shared_ptr<TLeaveFileTransmitter> t;
        bool done = false;
        std::vector<int> speeds;
        // The transmitter can only be created on a connected link, so the upload starts from the
        // connect handler.
        link.OnConnected = [&] {
            t = link.StartUpload(source, receivers);
            // As if the upload had started a second ago: the first
            // acknowledgement then reports a speed over that second.
            t->LastSpeedTick = t->SpeedStartTick = TickCount() - 1000;
            t->OnCompleted = [&](TLeaveFileTransmitter*, int) { done = true; };
            t->OnSpeedChanged = [&](TLeaveFileTransmitter* s, int speed) {
                // The reported speed is the measured one: bytes over time
                // since the start while the window still covers it all.
                const uint32_t elapsed = s->LastSpeedTick - s->SpeedStartTick;
                // Once the measuring window moves past the start, speed is no longer `Position`
                // over total time, so only the first window is checked; e.g. 51200 bytes after
                // 1000 ms must report 51200.
                if (s->SpeedStartPosition == 0) {
                    EXPECT_EQ(speed, int(std::nearbyint(double(s->Position) / (elapsed / 1000.0))));
                }
                speeds.push_back(speed);
            };
        };
        link.Connect();
        // Sixty seconds allows for a slow machine; the default wait would be too short for a file
        // of this size.
        const bool ok = qxtest::WaitFor([&] { return done; }, 60000);
        // An empty file can complete without any acknowledgement carrying a speed, so only
        // non-empty files must have reported one.
        if (ok && QFileInfo(source).size() > 0) {
            EXPECT_FALSE(speeds.empty()) << "no speed was reported";
        }
        return ok;
    }

    // B downloads the announced file to path; the reason when it failed.
    QString Download(TQuorvixClient& b, const Notice& n, const QString& path)
    {
        // The download link carries the announced identifier, so the server knows which stored
        // file to send.
        TQXLeaveFileTcp& link = NewLink(b, n.Id, 0);
        std::shared_ptr<TLeaveFileTransmitter> t;
        bool done = false;
        QString failed;
        // The server's offer arrives as a transmitter; its `FileName` must be set before
        // `AcceptFile` so the data lands at `path`.
        b.OnGettedLeaveFileRequest = [&](QObject*, const QString& login, const std::shared_ptr<TLeaveFileTransmitter>& rt,
                                         int id) {
            EXPECT_EQ(login, n.Sender);
            EXPECT_EQ(id, n.Id);
            t = rt;
            t->FileName = path;
            t->OnCompleted = [&](TLeaveFileTransmitter*, int) { done = true; };
            t->OnFailed = [&](TResponsionStreamTransmitter*, const QString& why) { failed = why; };
            t->AcceptFile();
        };
        link.Connect();
        // Waiting on either outcome lets a failure return at once instead of running out the
        // timeout.
        EXPECT_TRUE(qxtest::WaitFor([&] { return done || !failed.isEmpty(); }, 60000));
        // The handler captures this call's locals by reference, so it must not outlive them.
        b.OnGettedLeaveFileRequest = nullptr;
        // An empty result means success; otherwise it is the reason passed to `OnFailed`.
        return done ? QString() : failed;
    }
};

TEST_F(OfflineFileTest, LeftWhileOfflineAnnouncedOnRequestThenDeleted)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    // The size is deliberately not a round number of KiB, so the transfer ends on a partial block.
    const QString source = MakeFile(QStringLiteral("报告.doc"), 200 * 1024 + 3);
    ASSERT_TRUE(Upload(a, source, QStringLiteral("bob")));
    // The upload counts as stored only once the store holds its entry.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fOfflineStore->Count() == 1; }));

    // Logging in announces nothing: the client asks (0x99), and the server's
    // answer is the first notice it sends.
    TQuorvixClient& b = NewClient();
    int notices = 0;
    Notice n;
    b.OnGettedLeaveFileMessage = [&](QObject*, const QString& s, const QString& f, int64_t size, int id,
                                     const QString& ip, int port) {
        ++notices;
        // The callback's argument order differs from the struct's, so they are regrouped to match
        // `Sender, Name, Address, Size, Id, Port`.
        n = {s, f, ip, size, id, port};
    };
    LoginAndWait(b, QStringLiteral("bob"), QStringLiteral("bobpw"));
    b.RequestLeaveFiles();
    ASSERT_TRUE(qxtest::WaitFor([&] { return n.Id != 0; }));
    EXPECT_EQ(notices, 1);
    // Not fetched yet: the next request announces it again.
    n = Notice();
    b.RequestLeaveFiles();
    ASSERT_TRUE(qxtest::WaitFor([&] { return n.Id != 0; }));
    EXPECT_EQ(notices, 2);
    b.OnGettedLeaveFileMessage = nullptr;
    EXPECT_EQ(n.Sender, QStringLiteral("alice"));
    EXPECT_EQ(n.Name, QStringLiteral("报告.doc"));
    EXPECT_EQ(n.Size, QFileInfo(source).size());
    // The fixture's server runs locally, so the download address is loopback.
    EXPECT_EQ(n.Address, QStringLiteral("127.0.0.1"));

    const QString target = b.Settings().Folders().GetDownloadFilesFolder() + n.Name;
    ASSERT_EQ(Download(b, n, target), QString());
    EXPECT_EQ(Md5HexOfFile(target), Md5HexOfFile(source));

    // The stored path is read first because finishing the file removes its store entry.
    const QString stored = fOfflineStore->Find(n.Id)->Path;
    b.FinishLeaveFile(n.Id);
    // Once the only receiver finishes, the entry goes and its file on disk is deleted too.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fOfflineStore->Count() == 0; }));
    EXPECT_FALSE(QFileInfo::exists(stored));
}

TEST_F(OfflineFileTest, EmptyFileAndSeveralReceivers)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    TQuorvixClient& c = LoggedIn(QStringLiteral("carol"), QStringLiteral("carolpw"));
    const QString source = MakeFile(QStringLiteral("empty.txt"), 0);
    Notice nb, nc;
    b.OnGettedLeaveFileMessage = [&](QObject*, const QString& s, const QString& f, int64_t size, int id,
                                     const QString& ip, int port) { nb = {s, f, ip, size, id, port}; };
    c.OnGettedLeaveFileMessage = [&](QObject*, const QString& s, const QString& f, int64_t size, int id,
                                     const QString& ip, int port) { nc = {s, f, ip, size, id, port}; };
    // Receivers are given as one string separated by `\r`.
    ASSERT_TRUE(Upload(a, source, QStringLiteral("bob\rcarol")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return nb.Id != 0 && nc.Id != 0; }));
    // One stored file serves both receivers, so both notices carry the same identifier.
    EXPECT_EQ(nb.Id, nc.Id);
    EXPECT_EQ(nb.Size, 0);

    const QString tb = fTemp.path() + QStringLiteral("/b-empty.txt");
    ASSERT_EQ(Download(b, nb, tb), QString());
    EXPECT_EQ(QFileInfo(tb).size(), 0);
    b.FinishLeaveFile(nb.Id);
    // Carol still waits for it.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fOfflineStore->IsWaitingFor(nb.Id, QStringLiteral("bob")); }));
    EXPECT_EQ(fOfflineStore->Count(), 1);
    // Only when the last receiver finishes does the store become empty.
    c.FinishLeaveFile(nc.Id);
    ASSERT_TRUE(qxtest::WaitFor([&] { return fOfflineStore->Count() == 0; }));
}

TEST_F(OfflineFileTest, DroppedLinkFailsCleanlyAndASecondTrySucceeds)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    const QString source = MakeFile(QStringLiteral("movie.bin"), 600 * 1024);
    Notice n;
    b.OnGettedLeaveFileMessage = [&](QObject*, const QString& s, const QString& f, int64_t size, int id,
                                     const QString& ip, int port) { n = {s, f, ip, size, id, port}; };
    ASSERT_TRUE(Upload(a, source, QStringLiteral("bob")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return n.Id != 0; }));

    // The fixture server cuts the link after 100 KiB of the 600 KiB file.
    fOffline->DropAfterBytes = 100 * 1024;
    const QString target = fTemp.path() + QStringLiteral("/movie.bin");
    const QString why = Download(b, n, target);
    // The failure reason starts with the link's own drop reason, so a cut link can be told apart
    // from other failures.
    EXPECT_TRUE(why.startsWith(TQXLeaveFileTcp::DroppedReason)) << why.toStdString();
    // `fLinks.back()` is the link `Download` just made; no transmitter may stay live on its client
    // after the drop.
    EXPECT_TRUE(TResponsionStreamTransmitter::LiveOn(&fLinks.back()->Client()).empty());
    // A failed download leaves the stored file in place for another try.
    EXPECT_EQ(fOfflineStore->Count(), 1);

    // Zero turns the cut off, so the second download runs to the end and overwrites the partial
    // target.
    fOffline->DropAfterBytes = 0;
    ASSERT_EQ(Download(b, n, target), QString());
    EXPECT_EQ(Md5HexOfFile(target), Md5HexOfFile(source));
}

TEST_F(OfflineFileTest, UploadNeedsTheMessagingSessionsRequest)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    const QString source = MakeFile(QStringLiteral("x.bin"), 10);
    // No 0x60 was sent: the server does not take the upload.
    TQXLeaveFileTcp& link = NewLink(a, 0, 1);
    QString dropped, failed;
    // Without the prior request the server drops the link, and its reason is captured here.
    link.OnDropped = [&](const QString& r) { dropped = r; };
    std::shared_ptr<TLeaveFileTransmitter> t;
    link.OnConnected = [&] {
        t = link.StartUpload(source, QStringLiteral("bob"));
        t->OnFailed = [&](TResponsionStreamTransmitter*, const QString& r) { failed = r; };
    };
    link.Connect();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !dropped.isEmpty(); }));
    // The transmitter fails with the same reason the link was dropped for.
    EXPECT_EQ(failed, dropped);
    EXPECT_FALSE(t->Alive());
    EXPECT_EQ(fOfflineStore->Count(), 0);
}

TEST_F(OfflineFileTest, ConnectFailureIsReported)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    // Nothing listens on a freshly freed port, so the connect attempt must fail.
    fLinks.push_back(std::make_unique<TQXLeaveFileTcp>(QStringLiteral("127.0.0.1"), &a, 0, qxtest::FreeTcpPort()));
    TQXLeaveFileTcp& link = *fLinks.back();
    // A short timeout makes the failure arrive well within the wait.
    link.Client().Timing.ConnectTimeoutMs = 500;
    QString reason;
    bool connected = false;
    link.OnConnectFailed = [&](const QString& r) { reason = r; };
    link.OnConnected = [&] { connected = true; };
    link.Connect();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !reason.isEmpty(); }));
    EXPECT_FALSE(connected);
}

TEST_F(OfflineFileTest, LinkFreedWhileConnectingStartsNothing)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    bool started = false;
    // Held outside `fLinks` so the test can destroy it while the connect is still running.
    auto link = std::make_unique<TQXLeaveFileTcp>(QStringLiteral("127.0.0.1"), &a, 0, fOffline->Port());
    link->Kind = 1;
    link->OnConnected = [&] { started = true; };
    link->Connect();
    // The owner gives up at once; the connect thread's report, queued for
    // the main thread, must find nothing to start.
    link.reset();
    // Delivers the connect report queued for the main thread, which now reaches a destroyed link.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);
    EXPECT_TRUE(TResponsionStreamTransmitter::LiveOn(nullptr).empty());
}

// The messaging connection itself carries an offline file both ways: an
// upload offered on it, and a download asked for with the file's identifier,
// which only a receiver of the file gets.
TEST_F(OfflineFileTest, MessagingConnectionCarriesUploadAndDownload)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    const QString source = MakeFile(QStringLiteral("plan.txt"), 50 * 1024 + 11);

    bool uploaded = false;
    Notice n;
    b.OnGettedLeaveFileMessage = [&](QObject*, const QString& s, const QString& f, int64_t size, int id,
                                     const QString& ip, int port) { n = {s, f, ip, size, id, port}; };
    // The upload runs on A's messaging connection itself, with no separate link.
    const auto up = TLeaveFileTransmitter::Create(&a.ServerConnection(), source, QStringLiteral("bob"));
    up->OnCompleted = [&](TLeaveFileTransmitter*, int) { uploaded = true; };
    // Both the sender's completion and the receiver's announcement must arrive.
    ASSERT_TRUE(qxtest::WaitFor([&] { return uploaded && n.Id != 0; }));
    EXPECT_EQ(n.Sender, QStringLiteral("alice"));
    EXPECT_EQ(n.Size, QFileInfo(source).size());

    // Alice is no receiver of her own file: her request is not served.
    int offersToAlice = 0;
    // Counts any offer that reaches A; A's request must produce none.
    a.OnGettedLeaveFileRequest = [&](QObject*, const QString&, const std::shared_ptr<TLeaveFileTransmitter>&, int) {
        ++offersToAlice;
    };
    a.RequestLeaveFileDownload(n.Id);

    const QString target = b.Settings().Folders().GetDownloadFilesFolder() + n.Name;
    bool done = false;
    QString failed;
    std::shared_ptr<TLeaveFileTransmitter> down;
    b.OnGettedLeaveFileRequest = [&](QObject*, const QString& login, const std::shared_ptr<TLeaveFileTransmitter>& t,
                                     int id) {
        EXPECT_EQ(login, QStringLiteral("alice"));
        EXPECT_EQ(id, n.Id);
        down = t;
        t->FileName = target;
        t->OnCompleted = [&](TLeaveFileTransmitter*, int) { done = true; };
        t->OnFailed = [&](TResponsionStreamTransmitter*, const QString& why) { failed = why; };
        t->AcceptFile();
    };
    b.RequestLeaveFileDownload(n.Id);
    ASSERT_TRUE(qxtest::WaitFor([&] { return done || !failed.isEmpty(); }, 60000));
    EXPECT_EQ(failed, QString());
    EXPECT_EQ(Md5HexOfFile(target), Md5HexOfFile(source));
    // Checked only after B's later request has been fully served.
    EXPECT_EQ(offersToAlice, 0);
}
