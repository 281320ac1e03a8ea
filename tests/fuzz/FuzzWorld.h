#pragma once
// The stand-in server with three accounts (alice, bob, carol), friends and a
// team, on loopback in this process, and engines that log in to it: the
// world of the fuzz targets that feed a logged-in engine.
#include "FuzzSupport.h"

#include "engine/core/QuorvixClient.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/util/DownFile.h"
#include "platform/MainThread.h"
#include "standin/StandinServer.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/handlers/TeamService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "tests/support/LoopbackClient.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qxfuzz {

inline const char* const kSettings[] = {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"};

// The stand-in with three accounts, friends and one team, and the engines on it.
struct World {
    QTemporaryDir Temp;
    std::unique_ptr<TStandinServer> Server;
    std::unique_ptr<TAccountStore> Store;
    std::unique_ptr<TLoginService> LoginService;
    std::unique_ptr<TChatService> Chat;
    std::unique_ptr<TContactStore> Contacts;
    std::unique_ptr<TContactService> ContactService;
    std::unique_ptr<TTeamService> Teams;
    // Head images and faces, by name, from a folder below server/web.
    std::unique_ptr<TStandinHttpServer> Web;
    int NextFolder = 0;
    // Below Temp, where the engines' program folders go ("a/b/" puts them
    // deeper, so that names climbing out of them still land in Temp).
    QString FolderPrefix;

    World()
    {
        qputenv("XDG_CONFIG_HOME", (Temp.path() + QStringLiteral("/config")).toUtf8());
        TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
        Server = std::make_unique<TStandinServer>(Temp.path() + QStringLiteral("/server"));
        Store = std::make_unique<TAccountStore>();
        Store->SeedJson(R"({"accounts":[{"login":"alice","password":"pw","name":"Alice"},
            {"login":"bob","password":"pw","name":"Bob"},{"login":"carol","password":"pw","name":"Carol"}],
            "groups":[{"owner":"alice","id":"1","name":"Friends"},{"owner":"bob","id":"1","name":"Friends"}],
            "friends":[{"owner":"alice","friend":"bob","group":"1"},{"owner":"bob","friend":"alice","group":"1"},
                       {"owner":"alice","friend":"carol","group":"1"}],
            "teams":[{"id":7,"caption":"Team","creator":"alice","members":["alice","bob"],"managers":["alice"]}]})");
        LoginService = std::make_unique<TLoginService>(*Server, *Store);
        Chat = std::make_unique<TChatService>(*Server, *LoginService, *Store);
        Contacts = std::make_unique<TContactStore>(*Store);
        ContactService = std::make_unique<TContactService>(*Server, *LoginService, *Store, *Contacts);
        Teams = std::make_unique<TTeamService>(*Server, *Store, *LoginService);
        if (!Server->Listen(0))
            qxfuzz::Fail("the stand-in does not listen");
        const QString web = Temp.path() + QStringLiteral("/server/web");
        QDir().mkpath(web);
        Web = std::make_unique<TStandinHttpServer>(web);
        if (!Web->Listen(0))
            qxfuzz::Fail("the stand-in's web server does not listen");
        LoginService->HeadImageServerURL = Web->BaseURL() + QStringLiteral("/head");
        LoginService->FaceServerURL = Web->BaseURL() + QStringLiteral("/face");
    }

    std::unique_ptr<TQuorvixClient> NewClient(Timing t = {})
    {
        const QString folder = Temp.path() + QLatin1Char('/') + FolderPrefix + QStringLiteral("client%1/").arg(NextFolder++);
        QDir().mkpath(folder);
        const QString fixtures = QStringLiteral(QX_SOURCE_DIR "/tests/fixtures/settings/");
        for (const char* name : kSettings)
            QFile::copy(fixtures + QLatin1String(name), folder + QLatin1String(name));
        // Six fuzzers run side by side under the sanitizers on CI's few cores:
        // a log-in may wait long for its turn.
        t.ConnectTimeout = 15000;
        auto c = std::make_unique<TQuorvixClient>(nullptr, folder, t);
        qxloopback::PointAt(*c, Server->Port());
        return c;
    }

    // An engine that lives as long as the process. Its downloads run on
    // threads of their own; when the process ends they are stopped and
    // waited for first, or they would still be running Qt's network code
    // while exit() tears Qt's type registry down under them. The engine
    // itself is left alone: its ending would reach statics that exit() may
    // already have destroyed.
    static TQuorvixClient* KeepUntilExit(std::unique_ptr<TQuorvixClient> c)
    {
        static std::vector<TQuorvixClient*> kept;
        if (kept.empty())
            std::atexit([] {
                for (TQuorvixClient* engine : kept)
                    qDeleteAll(engine->findChildren<TDownFile*>());
            });
        kept.push_back(c.release());
        return kept.back();
    }

    static bool LogIn(TQuorvixClient& c, const QString& login)
    {
        bool got = false;
        QString why;
        c.OnGettedFriendList = [&](QObject*) { got = true; };
        c.OnLoginFailed = [&](QObject*, const std::exception& e) { why = ExceptionMessage(e); };
        c.OnLoginResult = [&](QObject*, TQuorvixLoginResultType r, const QString& m) {
            if (r != rtLoginOK && r != rtCanUpdate)
                why = QStringLiteral("refused (%1) %2").arg(int(r)).arg(m);
        };
        c.Login(login, QStringLiteral("pw"), 1, QString(), false);
        const bool ok = WaitUntil([&] { return got || !why.isEmpty(); }, 2 * int(c.Times().ConnectTimeout)) && got;
        c.OnGettedFriendList = nullptr;
        c.OnLoginFailed = nullptr;
        c.OnLoginResult = nullptr;
        if (!ok)
            fprintf(stderr, "%s cannot log in: %s\n", qPrintable(login),
                    why.isEmpty() ? "no friend list in time" : qPrintable(why));
        return ok;
    }
};

}  // namespace qxfuzz
