#pragma once
// An engine on a temporary program folder holding the installed settings
// files, with time-outs shrunk so that failures show at once.
#include "engine/core/QuorvixClient.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "AVSets.XML"})
            ASSERT_TRUE(QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(name)),
                                    fFolder.filePath(QLatin1String(name))));
        for (const QString& f : QDir(fFolder.path()).entryList(QDir::Files))
            QFile(fFolder.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        fTiming.KeyPairRetryDelay = 0;
        fTiming.MessageIDRetryDelay = 20;
    }

    std::unique_ptr<TQuorvixClient> NewClient()
    {
        return std::make_unique<TQuorvixClient>(nullptr, fFolder.path(), fTiming);
    }

    // Points the engine at a loopback server.
    static void PointAt(TQuorvixClient& client, quint16 port)
    {
        client.SetServerAddress(QStringLiteral("127.0.0.1"));
        client.SetServerPort(port);
    }

    // Connects and waits for the server's hello.
    static void ConnectAndGreet(TQuorvixClient& client, quint16 port)
    {
        PointAt(client, port);
        client.ConnectServer();
        ASSERT_TRUE(qxtest::WaitFor([&] { return !client.ServerModulus().isEmpty(); }));
    }

    QTemporaryDir fFolder;
    Timing fTiming;
};
