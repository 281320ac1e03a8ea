// qxstandin: the stand-in messaging server on loopback, for tests and the
// local demo. --port 0 (the default) picks a free port and prints it.
#include "StandinServer.h"
#include "handlers/ContactService.h"
#include "handlers/CallService.h"
#include "handlers/ChatService.h"
#include "handlers/FileRelayService.h"
#include "filerelay/FileRelayServer.h"
#include "handlers/ChunkService.h"
#include "handlers/LoginService.h"
#include "handlers/RoomService.h"
#include "handlers/TeamService.h"
#include "http/StandinHttpServer.h"
#include "offline/OfflineFileServer.h"
#include "store/ContactStore.h"
#include "store/AccountStore.h"
#include "store/OfflineFileStore.h"
#include "store/SystemMessageSeed.h"
#include "web/StandinWebService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // The application object comes first: the servers below run on its event loop, which app.exec
    // starts at the end.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qxstandin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in messaging server on 127.0.0.1"));
    parser.addHelpOption();
    // The default text "0" always gives a value to parse; 0 lets the server pick a free port,
    // printed once it listens.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port; 0 picks a free one."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    // Defaults to the working directory. The account and offline databases, the offline and http
    // folders, and addresses.txt all go under it.
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder of the server's files."),
                                        QStringLiteral("dir"), QDir::currentPath());
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("JSON file of accounts, friends, groups, departments and teams."),
                                        QStringLiteral("file"));
    // Repeatable: parser.values returns every occurrence, each split at its first colon below.
    const QCommandLineOption accountOption(QStringLiteral("account"), QStringLiteral("An account login:password (repeatable)."),
                                           QStringLiteral("login:password"));
    const QCommandLineOption enterpriseOption(QStringLiteral("enterprise"), QStringLiteral("Announce the enterprise mode in the hello."));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.addOption(seedOption);
    parser.addOption(accountOption);
    const QCommandLineOption webPortOption(QStringLiteral("web-port"),
                                           QStringLiteral("Port of the web service (host query, cookie sign-on); 0 picks a free one."),
                                           QStringLiteral("port"));
    const QCommandLineOption echoOption(QStringLiteral("echo"), QStringLiteral("An account whose chat messages the server answers (else the seed's \"echo\")."),
                                        QStringLiteral("login"));
    parser.addOption(enterpriseOption);
    parser.addOption(webPortOption);
    const QCommandLineOption browserVersionOption(QStringLiteral("browser-version"),
                                                  QStringLiteral("The browser version the update session file offers."),
                                                  QStringLiteral("version"));
    const QCommandLineOption mustUpdateOption(QStringLiteral("must-update"),
                                              QStringLiteral("The offered browser update is compulsory."));
    const QCommandLineOption webFaultOption(QStringLiteral("web-fault"),
                                            QStringLiteral("Browser services misbehave: silence, 500, nonzlib, truncated, huge."),
                                            QStringLiteral("fault"));
    parser.addOption(browserVersionOption);
    parser.addOption(mustUpdateOption);
    parser.addOption(webFaultOption);
    const QCommandLineOption loginPortOption(QStringLiteral("login-port"),
                                             QStringLiteral("The login port the host tables name (default: this server's), e.g. a relay in front of it."),
                                             QStringLiteral("port"));
    parser.addOption(loginPortOption);
    parser.addOption(echoOption);
    // Handles --help and rejects unknown options before anything is opened.
    parser.process(app);

    bool ok = false;
    // toUInt fails on text such as "abc" or "-1". "70000" parses but fails the range check, so
    // both cases exit with code 2.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "qxstandin: --port needs a number from 0 to 65535\n");
        return 2;
    }
    const QString data = parser.value(dataOption);
    // mkpath also returns true for an existing folder, so only a folder that cannot be created
    // stops the server.
    if (!QDir().mkpath(data)) {
        std::fprintf(stderr, "qxstandin: cannot create the data folder %s\n", qPrintable(data));
        return 2;
    }

    TStandinServer server(data);
    // Built inside the try so a database or seed failure, thrown as std::runtime_error, exits with
    // code 2; the pointer lets the store outlive the block.
    std::unique_ptr<TAccountStore> store;
    try {
        store = std::make_unique<TAccountStore>(QDir(data).filePath(QStringLiteral("accounts.sqlite")));
        // The seed runs before the --account entries, so a command-line account with a seeded
        // login replaces the seeded one.
        if (parser.isSet(seedOption))
            store->SeedFile(parser.value(seedOption));
        for (const QString& entry : parser.values(accountOption)) {
            const qsizetype colon = entry.indexOf(QLatin1Char(':'));
            // colon <= 0 rejects a missing colon (-1) and an empty login (":pw" gives 0).
            // "ann:se:cret" gives login "ann" and password "se:cret".
            if (colon <= 0) {
                std::fprintf(stderr, "qxstandin: --account needs login:password\n");
                return 2;
            }
            TAccountStore::Account a;
            // Command-line accounts show their login as their display name.
            a.Login = a.DisplayName = entry.left(colon);
            store->AddAccount(a, entry.mid(colon + 1));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qxstandin: %s\n", e.what());
        return 2;
    }
    server.Mode = parser.isSet(enterpriseOption) ? 1 : 0;
    // The login service is built first because the team, room, chat and call services all take it.
    TLoginService login(server, *store);
    TTeamService teams(server, *store, login);
    TRoomService rooms(server, *store, login);
    TChatService chat(server, login, *store);
    // The seed may name a demo account the server answers for ("echo").
    if (parser.isSet(echoOption)) {
        chat.SetEchoAccount(parser.value(echoOption));
    } else if (parser.isSet(seedOption)) {
        QFile seed(parser.value(seedOption));
        if (seed.open(QIODevice::ReadOnly))
            chat.SetEchoAccount(QJsonDocument::fromJson(seed.readAll()).object().value(QStringLiteral("echo")).toString());
    }
    if (!chat.EchoAccount().isEmpty())
        std::printf("qxstandin answers chat messages to %s\n", qPrintable(chat.EchoAccount()));
    TCallService calls(server, login);
    // Contacts and account services, with the web server of head images.
    TStandinHttpServer http(QDir(data).filePath(QStringLiteral("http")));
    // Listen must come before BaseURL is used below, because the URL embeds the port that Listen
    // picks.
    if (!http.Listen(0)) {
        std::fprintf(stderr, "qxstandin: cannot start the head-image web server\n");
        return 1;
    }
    TContactStore contacts(*store);
    TContactService contactService(server, login, *store, contacts, &http);
    // The demo advertisement page the seed's system messages may show.
    WriteDemoAdvertisementPage(http.Folder(), http.BaseURL());
    // Relayed transfers, and the offline-file server on a port of its own.
    TOfflineFileStore offlineFiles(QDir(data).filePath(QStringLiteral("offline.sqlite")));
    TOfflineFileServer offline(QDir(data).filePath(QStringLiteral("offline")), offlineFiles);
    // The offline-file server listens before the chunk service takes a pointer to it.
    if (!offline.Listen(0)) {
        std::fprintf(stderr, "qxstandin: cannot start the offline-file server\n");
        return 1;
    }
    TChunkService chunks(server, login, *store, &offline);
    // Team faces uploaded on request are fetched from the web server.
    chunks.FaceWebFolder = QDir(http.Folder()).filePath(QStringLiteral("face"));
    login.FaceServerURL = http.BaseURL() + QStringLiteral("/face");
    // Peer-to-peer file transfer: the file-relay server on a port of its own.
    TFileRelayServer fileRelay;
    if (!fileRelay.Listen(0)) {
        std::fprintf(stderr, "qxstandin: cannot start the file-relay server\n");
        return 1;
    }
    // The file-relay address and port are known only after its Listen, so the service is built
    // after it.
    TFileRelayService fileRelayService(server, login, chat.Relay(), fileRelay.Address(), fileRelay.Port());
    // The range check above keeps port within quint16.
    if (!server.Listen(quint16(port))) {
        std::fprintf(stderr, "qxstandin: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(server.ErrorString()));
        return 1;
    }
    // The web service names this server in its host tables.
    std::unique_ptr<TStandinWebService> web;
    if (parser.isSet(webPortOption)) {
        const uint webPort = parser.value(webPortOption).toUInt(&ok);
        // Defaults to this server's actual port, read after Listen, so a requested 0 is already
        // resolved; bad text gives 0.
        const int loginPort = parser.isSet(loginPortOption) ? parser.value(loginPortOption).toInt() : int(server.Port());
        web = std::make_unique<TStandinWebService>(*store, loginPort);
        if (parser.isSet(seedOption)) {
            QFile seed(parser.value(seedOption));
            if (seed.open(QIODevice::ReadOnly))
                web->SeedFavoritesFlags(seed.readAll());
        }
        // Either option alone turns the browser-update offer on; without --browser-version the
        // offered version is "2.1".
        if (parser.isSet(browserVersionOption) || parser.isSet(mustUpdateOption))
            web->SetBrowserVersion(parser.isSet(browserVersionOption) ? parser.value(browserVersionOption)
                                                                      : QStringLiteral("2.1"),
                                   parser.isSet(mustUpdateOption));
        if (parser.isSet(webFaultOption)) {
            bool known = false;
            web->SetFault(TStandinWebService::FaultByName(parser.value(webFaultOption), &known));
            // known is checked after SetFault, so an unknown fault name exits with code 1 before
            // the web service listens.
            if (!known) {
                std::fprintf(stderr, "qxstandin: unknown web fault %s\n", qPrintable(parser.value(webFaultOption)));
                return 1;
            }
        }
        // ok was last set by the web-port parse above, so a bad --web-port also ends here.
        if (!ok || webPort > 65535 || !web->Listen(int(webPort))) {
            std::fprintf(stderr, "qxstandin: cannot start the web service on port %s\n",
                         qPrintable(parser.value(webPortOption)));
            return 1;
        }
    }
    // The seed's system messages, advertisement and web tabs ("{site}" pages
    // need the web service); the web service's push routes reach the users.
    const TSeedAddresses addresses(http.BaseURL(), web ? web->BaseURL() : QString());
    KeepStoredAddressesCurrent(contacts, QDir(data).filePath(QStringLiteral("addresses.txt")), addresses);
    if (parser.isSet(seedOption)) {
        const QString seedFile = parser.value(seedOption);
        for (const auto& m : ReadSeedSystemMessages(seedFile, addresses))
            contacts.AddSystemMessage(QString(), m);
        if (const auto ad = ReadSeedAdvertisement(seedFile, addresses))
            contacts.SetAdvertisement(*ad);
        for (const auto& tab : ReadSeedWebTabs(seedFile, addresses)) {
            // An icon file is written only for a bare name without a slash; names with a slash are
            // left as given.
            if (!tab.IconFileName.isEmpty() && !tab.IconFileName.contains(QLatin1Char('/')))
                WriteDemoTabIcon(chunks.FilesFolder(), tab.IconFileName, seedFile);
            contacts.AddWebTab(tab);
        }
    }
    if (web) {
        // The handlers capture main's locals by reference, and these live until app.exec returns.
        // Text that is not JSON, or an empty object, returns false to the web service.
        web->OnPushSystemMessage = [&](const QByteArray& json) {
            const QJsonObject o = QJsonDocument::fromJson(json).object();
            if (o.isEmpty())
                return false;
            contactService.PushSystemMessage(o.value(QStringLiteral("target")).toString(),
                                             SystemMessageFromJson(o, addresses));
            return true;
        };
        web->OnPushAdvertisement = [&](const QByteArray& json) {
            const QJsonDocument doc = QJsonDocument::fromJson(json);
            // Unlike the system-message handler, any JSON object is accepted here, an empty one
            // included.
            if (!doc.isObject())
                return false;
            contactService.PushAdvertisement(AdvertisementFromJson(doc.object(), addresses));
            return true;
        };
    }
    // The ports are printed and flushed before the event loop starts, so a process reading the
    // output sees them at once.
    std::printf("qxstandin listening on 127.0.0.1:%u\n", unsigned(server.Port()));
    if (web)
        std::printf("qxstandin web service on 127.0.0.1:%d\n", web->Port());
    std::printf("qxstandin offline files on 127.0.0.1:%u\n", unsigned(offline.Port()));
    std::printf("qxstandin file relay on 127.0.0.1:%u\n", unsigned(fileRelay.Port()));
    std::fflush(stdout);
    // Runs until quit. The servers are locals, destroyed in reverse order after exec returns.
    return app.exec();
}
