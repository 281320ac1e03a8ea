// Engines against the qxstandin program itself, so that what the program
// assembles (not only what a test fixture builds) answers the contact
// commands, and what it learns is still there after a restart.
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ProgramContactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        qputenv("XDG_CONFIG_HOME", (fTemp.path() + QStringLiteral("/config")).toUtf8());
    }

    void TearDown() override
    {
        fClients.clear();
        StopProgram();
    }

    // Starts qxstandin on the data folder of this test; returns its port (0: failed).
    quint16 StartProgram(const QStringList& extra = {})
    {
        fProcess = std::make_unique<QProcess>();
        fProcess->start(QStringLiteral(QX_STANDIN_PROGRAM),
                        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                    fTemp.path() + QStringLiteral("/server")} +
                            extra);
        if (!fProcess->waitForStarted(10000))
            return 0;
        QByteArray out;
        if (!qxtest::WaitFor([&] {
                out += fProcess->readAllStandardOutput();
                return out.contains('\n');
            }))
            return 0;
        const QByteArray line = out.left(out.indexOf('\n'));
        return quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
    }

    void StopProgram()
    {
        if (!fProcess)
            return;
        fProcess->terminate();
        if (!fProcess->waitForFinished(5000)) {
            fProcess->kill();
            fProcess->waitForFinished(5000);
        }
        fProcess.reset();
    }

    TQuorvixClient& LoggedIn(quint16 port, const QString& login)
    {
        const QString folder = fTemp.path() + QStringLiteral("/client%1/").arg(fNextFolder++);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
            EXPECT_TRUE(QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(name)),
                                    folder + QLatin1String(name)));
        Timing timing;
        timing.ConnectTimeout = 3000;
        auto client = std::make_unique<TQuorvixClient>(nullptr, folder, timing);
        client->SetServerAddress(QStringLiteral("127.0.0.1"));
        client->SetServerPort(port);
        client->SetMainListenPort(0);
        client->SetUsePort80(false);
        client->SetUsePort443(false);
        client->SetAutoConnect(false);
        TQuorvixClient& c = *client;
        fClients.push_back(std::move(client));
        bool got = false;
        c.OnGettedFriendList = [&](QObject*) { got = true; };
        c.Login(login, QStringLiteral("pw"), 1, QString(), false);
        EXPECT_TRUE(qxtest::WaitFor([&] { return got; })) << login.toStdString();
        c.OnGettedFriendList = nullptr;
        return c;
    }

    // Asks the server for login's record; the record once it came, or null.
    static std::shared_ptr<TQuorvixUser> InformationOf(TQuorvixClient& c, const QString& login)
    {
        std::shared_ptr<TQuorvixUser> seen;
        c.OnUserInformationReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>& u) {
            if (u->LoginName.compare(login, Qt::CaseInsensitive) == 0)
                seen = u;
        };
        c.RequestUserInformation(login, true);
        qxtest::WaitFor([&] { return seen != nullptr; });
        c.OnUserInformationReady = nullptr;
        return seen;
    }

    QTemporaryDir fTemp;
    std::unique_ptr<QProcess> fProcess;
    std::vector<std::unique_ptr<TQuorvixClient>> fClients;
    int fNextFolder = 0;
};

}  // namespace

TEST_F(ProgramContactsTest, UserInformationIsAnsweredAndANewNameSurvivesARestart)
{
    quint16 port = StartProgram({QStringLiteral("--account"), QStringLiteral("alice:pw"), QStringLiteral("--account"),
                                 QStringLiteral("bob:pw")});
    ASSERT_NE(port, 0);
    TQuorvixClient& a = LoggedIn(port, QStringLiteral("alice"));
    ASSERT_TRUE(a.Connected());

    // The user-information request (0x06) is answered with the record (0x07).
    std::shared_ptr<TQuorvixUser> seen = InformationOf(a, QStringLiteral("bob"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->DisplayName, QStringLiteral("bob"));

    // Bob renames himself; the program keeps it in its database.
    TQuorvixClient& b = LoggedIn(port, QStringLiteral("bob"));
    b.ModifyNameAndWatchword(QStringLiteral("鲍勃"), QStringLiteral("今天很忙"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Myself() && b.Myself()->DisplayName == QStringLiteral("鲍勃"); }));

    fClients.clear();
    StopProgram();
    port = StartProgram();  // no accounts on the command line: they come from the data folder
    ASSERT_NE(port, 0);
    TQuorvixClient& a2 = LoggedIn(port, QStringLiteral("alice"));
    seen = InformationOf(a2, QStringLiteral("bob"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->DisplayName, QStringLiteral("鲍勃"));
    EXPECT_EQ(seen->Watchword, QStringLiteral("今天很忙"));
}
