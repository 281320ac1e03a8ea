#pragma once
// A small HTTP server of the stand-in on loopback that serves the files of
// one folder (head images, faces, anything a test puts there) on GET. It runs
// on its own thread, so clients blocked in a download never wait for the
// main loop.
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

class TStandinHttpServer {
public:
    explicit TStandinHttpServer(const QString& folder);
    ~TStandinHttpServer();
    TStandinHttpServer(const TStandinHttpServer&) = delete;
    TStandinHttpServer& operator=(const TStandinHttpServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free one) and starts serving.
    bool Listen(int port = 0);
    int Port() const { return fPort; }
    const QString& Folder() const { return fFolder; }
    // "http://127.0.0.1:<port>"
    QString BaseURL() const;
    // Requests answered so far (tests check that a file was fetched once).
    int RequestCount() const { return fRequests.load(); }

private:
    QString fFolder;
    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    int fPort = 0;
    std::atomic<int> fRequests{0};
};
