/*
 * Tests `TDownFile` against an httplib server run on its own thread on loopback. The server has
 * four routes: a full payload, a short text, a body cut short, and one that holds the connection
 * until released. The `Download` helper installs a completion handler, starts one download and
 * waits for its result. The tests check which thread reports progress and completion, concurrent
 * downloads, HTTP, connection and address failures, and that no partial or temporary file is left
 * behind. They also check that a previous file survives a failed download, and that destroying the
 * component aborts work without calling back.
 */
#include "engine/util/DownFile.h"

#include "platform/MainThread.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// One completion report; `ok` stays false when no report arrives.
struct Completion {
    QString source, dest, error;
    bool ok = false;
};

// Bytes repeat `a` to `z`, so a shifted or corrupted copy differs; e.g. index 27 holds `b`.
QByteArray Payload(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>('a' + i % 26);
    return b;
}

// An unreadable or missing file yields an empty array, which never matches a payload.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files in dir other than the ones named: leftovers of a download.
QStringList Leftovers(const QTemporaryDir& dir, const QStringList& expected = {}) {
    // Hidden entries are listed too, so a temporary file starting with a dot still counts as a
    // leftover.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : expected)
        files.removeAll(e);
    return files;
}

class DownFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        server_.Get("/file.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(payload_.toStdString(), "application/octet-stream");
        });
        server_.Get("/other.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("second file", "text/plain");
        });
        // Promises 1 MB, sends 100 KB and drops the connection.
        server_.Get("/broken.bin", [](const httplib::Request&, httplib::Response& res) {
            // Declares 1048576 bytes; the first call writes 102400 bytes, and the next call, at
            // offset 102400, returns false, ending the response short.
            res.set_content_provider(1 << 20, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= 100 * 1024)
                                             return false;
                                         const std::string chunk(100 * 1024, 'x');
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                     });
        });
        // Sends a first chunk, then holds the connection until released.
        server_.Get("/hold.bin", [this](const httplib::Request&, httplib::Response& res) {
            // The first call writes 4096 bytes and flags `holding_`; the next call blocks until
            // released or the client goes away.
            res.set_content_provider(1 << 20, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             const std::string chunk(4096, 'h');
                                             sink.write(chunk.data(), chunk.size());
                                             holding_ = true;
                                             return true;
                                         }
                                         // `is_writable` turns false once the client closes, which
                                         // lets the handler end when the download is aborted.
                                         while (!release_ && sink.is_writable())
                                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                         return false;
                                     });
        });
        // Any free port is taken, so parallel test runs do not collide.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Requests must not start before the listening thread is running.
        ASSERT_TRUE(qxtest::WaitFor([this] { return server_.is_running(); }, 5000));
    }
    void TearDown() override {
        // Releasing first lets a held handler return; otherwise `stop` and `join` could wait on
        // it.
        release_ = true;
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }

    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

    // Starts one download and waits for its completion.
    Completion Download(TDownFile& d, const QString& url, const QString& dest) {
        // Shared ownership keeps the result alive for a completion that arrives after this helper
        // has given up and returned.
        auto result = std::make_shared<std::optional<Completion>>();
        d.SetOnComplete([result](QObject*, const QString& s, const QString& f, bool ok, const QString& err) {
            *result = Completion{s, f, err, ok};
        });
        d.DownloadFile(url, dest);
        EXPECT_TRUE(qxtest::WaitFor([&] { return result->has_value(); }, 20000)) << url.toStdString();
        // On timeout an empty `Completion` is returned, whose `ok` is false.
        return result->value_or(Completion{});
    }

    QTemporaryDir dir_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    QByteArray payload_ = Payload(300 * 1024);
    // Both flags are atomics because the server thread and the test thread touch them.
    std::atomic<bool> release_{false};
    std::atomic<bool> holding_{false};
};

}  // namespace

TEST_F(DownFileTest, DownloadsFileAndReportsOnMainThreadWithProgressFromWorker) {
    TDownFile d;
    // Progress may run on a worker thread, so the values it writes are atomics.
    std::atomic<bool> progressOffMain{false};
    std::atomic<qint64> lastProgress{0};
    d.SetOnProgress([&](QObject* sender, qint64 done, qint64, int, const QString&) {
        EXPECT_EQ(sender, &d);
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            progressOffMain = true;
        lastProgress = done;
    });
    bool onMain = false;
    // A non-ASCII name checks that the destination path is kept as given.
    const QString dest = dir_.filePath(QString::fromUtf8("头像.bin"));
    auto result = std::make_shared<std::optional<Completion>>();
    d.SetOnComplete([&, result](QObject* sender, const QString& s, const QString& f, bool ok, const QString& err) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread() && sender == &d;
        *result = Completion{s, f, err, ok};
    });
    d.DownloadFile(Url("/file.bin"), dest);
    ASSERT_TRUE(qxtest::WaitFor([&] { return result->has_value(); }, 20000));
    const Completion c = **result;
    EXPECT_TRUE(c.ok) << c.error.toStdString();
    EXPECT_EQ(c.error, QString());
    EXPECT_EQ(c.source, Url("/file.bin"));
    EXPECT_EQ(c.dest, dest);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(progressOffMain);
    // The last progress value equals the full body size.
    EXPECT_EQ(lastProgress.load(), payload_.size());
    EXPECT_EQ(ReadAll(dest), payload_);
    EXPECT_TRUE(Leftovers(dir_, {QString::fromUtf8("头像.bin")}).isEmpty());
    // No download stays active once its completion has run.
    EXPECT_EQ(d.ActiveCount(), 0);
}

TEST_F(DownFileTest, TwoDownloadsInFlightReportTheirOwnNames) {
    TDownFile d;
    std::vector<Completion> done;
    d.SetOnComplete([&](QObject*, const QString& s, const QString& f, bool ok, const QString& err) {
        done.push_back(Completion{s, f, err, ok});
    });
    d.DownloadFile(Url("/file.bin"), dir_.filePath("a.bin"));
    d.DownloadFile(Url("/other.txt"), dir_.filePath("b.txt"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return done.size() == 2; }, 20000));
    for (const Completion& c : done) {
        EXPECT_TRUE(c.ok) << c.error.toStdString();
        // The two may finish in either order; each report must pair its own source with its own
        // destination.
        EXPECT_EQ(c.source.endsWith("/file.bin"), c.dest.endsWith("a.bin"));
    }
    EXPECT_EQ(ReadAll(dir_.filePath("a.bin")), payload_);
    EXPECT_EQ(ReadAll(dir_.filePath("b.txt")), QByteArray("second file"));
}

TEST_F(DownFileTest, HttpErrorIsAFailureWithStatusAndNoFile) {
    TDownFile d;
    const Completion c = Download(d, Url("/missing.png"), dir_.filePath("missing.png"));
    EXPECT_FALSE(c.ok);
    // The failure text carries the HTTP status.
    EXPECT_TRUE(c.error.contains("404")) << c.error.toStdString();
    EXPECT_TRUE(Leftovers(dir_).isEmpty()) << Leftovers(dir_).join(",").toStdString();
}

TEST_F(DownFileTest, ConnectionRefusedIsAFailure) {
    TDownFile d;
    const quint16 closed = qxtest::FreeTcpPort();
    const Completion c =
        Download(d, QStringLiteral("http://127.0.0.1:%1/x.bin").arg(closed), dir_.filePath("x.bin"));
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.error.isEmpty());
    EXPECT_TRUE(Leftovers(dir_).isEmpty());
}

TEST_F(DownFileTest, CutTransferLeavesNoPartialFileAndKeepsTheOldOne) {
    TDownFile d;
    // A body that ends short must fail and leave no partial file.
    Completion c = Download(d, Url("/broken.bin"), dir_.filePath("new.bin"));
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.error.isEmpty());
    EXPECT_TRUE(Leftovers(dir_).isEmpty()) << Leftovers(dir_).join(",").toStdString();

    QFile old(dir_.filePath("old.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous head image");
    old.close();
    // A failed download to an existing path leaves its contents untouched.
    c = Download(d, Url("/broken.bin"), old.fileName());
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(ReadAll(old.fileName()), QByteArray("previous head image"));
    EXPECT_EQ(Leftovers(dir_, {"old.bin"}), QStringList());

    // A successful download replaces the earlier file.
    c = Download(d, Url("/file.bin"), old.fileName());
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(ReadAll(old.fileName()), payload_);
}

TEST_F(DownFileTest, UnwritableTargetAndBadAddressFail) {
    TDownFile d;
    // The destination folder does not exist, so the file cannot be created.
    Completion c = Download(d, Url("/file.bin"), dir_.filePath("no/such/folder/f.bin"));
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.error.isEmpty());
    c = Download(d, "not an address", dir_.filePath("f.bin"));
    EXPECT_FALSE(c.ok);
    EXPECT_FALSE(c.error.isEmpty());
    EXPECT_TRUE(Leftovers(dir_).isEmpty());
}

TEST_F(DownFileTest, WithoutHandlerStillDownloads) {
    TDownFile d;
    d.DownloadFile(Url("/other.txt"), dir_.filePath("quiet.txt"));
    // With no handler the only sign of completion is the active count dropping to zero.
    ASSERT_TRUE(qxtest::WaitFor([&] { return d.ActiveCount() == 0; }, 20000));
    EXPECT_EQ(ReadAll(dir_.filePath("quiet.txt")), QByteArray("second file"));
}

TEST_F(DownFileTest, DestroyingTheComponentAbortsRunningDownloads) {
    bool called = false;
    {
        TDownFile d;
        d.SetOnComplete([&](QObject*, const QString&, const QString&, bool, const QString&) { called = true; });
        d.DownloadFile(Url("/hold.bin"), dir_.filePath("held.bin"));
        // Waits until the server is holding, so the destructor runs mid-transfer.
        ASSERT_TRUE(qxtest::WaitFor([&] { return holding_.load(); }, 10000));
    }
    // The worker has ended, so its hand-over (if any) is queued ahead of this
    // marker; once the marker runs, the hand-over has run too.
    bool marker = false;
    PostToMainThread([&] { marker = true; });
    ASSERT_TRUE(qxtest::WaitFor([&] { return marker; }, 10000));
    // The aborted download never reaches the completion handler.
    EXPECT_FALSE(called);
    EXPECT_TRUE(Leftovers(dir_).isEmpty()) << Leftovers(dir_).join(",").toStdString();
}
