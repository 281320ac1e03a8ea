#pragma once
// Two engines on an in-process stand-in messaging server with its chunk
// service and an offline-file server on a port of its own.
#include "../login/LoginFixture.h"
#include "engine/crypto/Md5.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "engine/transfer/QXLeaveFileTcp.h"
#include "standin/handlers/ChunkService.h"
#include "standin/offline/OfflineFileServer.h"
#include "standin/store/OfflineFileStore.h"

#include <QRandomGenerator>

class TransferTest : public LoginTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because fTemp, fServer, fService and fStore come from it.
        LoginTest::SetUp();
        fOfflineStore = std::make_unique<TOfflineFileStore>();
        fOffline = std::make_unique<TOfflineFileServer>(fTemp.path() + QStringLiteral("/offline"), *fOfflineStore);
        // Port 0 lets the system choose a free port; NewLink reads the chosen one back through
        // Port().
        ASSERT_TRUE(fOffline->Listen(0));
        // The chunk service gets a raw pointer to the offline server, so it must be released
        // before that server.
        fChunks = std::make_unique<TChunkService>(*fServer, *fService, *fStore, fOffline.get());
    }

    void TearDown() override
    {
        // Each link holds a raw pointer to its engine, so the links are destroyed before the login
        // fixture tears the engines down.
        fLinks.clear();
        LoginTest::TearDown();
        fChunks.reset();
        fOffline.reset();
    }

    // A file of random bytes in the test's folder.
    QString MakeFile(const QString& name, qint64 size)
    {
        const QString dir = fTemp.path() + QStringLiteral("/source/");
        EXPECT_TRUE(qxtest::MakeRandomFile(dir + name, size));
        return dir + name;
    }

    TQuorvixClient& LoggedIn(const QString& login, const QString& password)
    {
        TQuorvixClient& c = NewClient();
        // EXPECT rather than ASSERT: a failed login is recorded, but the client is still returned
        // to the caller.
        EXPECT_TRUE(LoginAndWait(c, login, password));
        return c;
    }

    TQXLeaveFileTcp& NewLink(TQuorvixClient& engine, int32_t fileId, int kind)
    {
        fLinks.push_back(std::make_unique<TQXLeaveFileTcp>(QStringLiteral("127.0.0.1"), &engine, fileId, fOffline->Port()));
        // Kind is set before the caller calls Connect, since the link does not connect on
        // construction.
        fLinks.back()->Kind = kind;
        return *fLinks.back();
    }

    std::unique_ptr<TOfflineFileStore> fOfflineStore;
    std::unique_ptr<TOfflineFileServer> fOffline;
    std::unique_ptr<TChunkService> fChunks;
    std::vector<std::unique_ptr<TQXLeaveFileTcp>> fLinks;
};
