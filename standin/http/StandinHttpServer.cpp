#include "StandinHttpServer.h"

#include <QDir>
#include <httplib.h>

TStandinHttpServer::TStandinHttpServer(const QString& folder) : fFolder(folder), fServer(std::make_unique<httplib::Server>())
{
    QDir().mkpath(folder);
    fServer->set_logger([this](const httplib::Request&, const httplib::Response&) { ++fRequests; });
    // Files only, never a listing; the mount point refuses paths that climb out.
    fServer->set_mount_point("/", QDir(folder).absolutePath().toStdString());
}

TStandinHttpServer::~TStandinHttpServer()
{
    fServer->stop();
    if (fThread.joinable())
        fThread.join();
}

bool TStandinHttpServer::Listen(int port)
{
    if (fThread.joinable())
        return false;
    if (port == 0)
        fPort = fServer->bind_to_any_port("127.0.0.1");
    else
        fPort = fServer->bind_to_port("127.0.0.1", port) ? port : -1;
    if (fPort <= 0)
        return false;
    fThread = std::thread([this] { fServer->listen_after_bind(); });
    // stop() only ends a server that runs already: wait for it to start.
    while (!fServer->is_running())
        std::this_thread::yield();
    return true;
}

QString TStandinHttpServer::BaseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(fPort); }
