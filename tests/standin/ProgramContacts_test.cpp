// Engines against the qxstandin program itself, so that what the program
// assembles (not only what a test fixture builds) answers the contact
// commands, and what it learns is still there after a restart.
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixSystemMessage.h"
#include "engine/model/QuorvixUser.h"
#include "engine/model/WebTabRecord.h"
#include "support/TestSupport.h"
#include "tests/support/LoopbackClient.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the real qxstandin process with its data folder inside the test's temporary folder and logs
// engines into it; StartProgram must succeed before LoggedIn, and TearDown drops the clients and
// then stops the process.
class ProgramContactsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        // Set before any engine is made, so configuration found through this variable lands in the
        // temporary folder.
        qputenv("XDG_CONFIG_HOME", (fTemp.path() + QStringLiteral("/config")).toUtf8());
    }

    void TearDown() override
    {
        // Clients go first so their connections close before the program is stopped.
        fClients.clear();
        StopProgram();
    }

    // Starts qxstandin on the data folder of this test; returns its port (0: failed).
    quint16 StartProgram(const QStringList& extra = {})
    {
        // Replaces any earlier QProcess object, so the tests call StopProgram before starting
        // again.
        fProcess = std::make_unique<QProcess>();
        fProcess->start(QStringLiteral(QX_STANDIN_PROGRAM),
                        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                    fTemp.path() + QStringLiteral("/server")} +
                            extra);
        if (!fProcess->waitForStarted(10000))
            return 0;
        QByteArray& out = fOut;
        out.clear();
        // Reads standard output until the line printed last at start-up appears; if it never comes
        // within WaitFor's default wait, the result is 0.
        if (!qxtest::WaitFor([&] {
                out += fProcess->readAllStandardOutput();
                return out.contains("offline files on");  // the last line of the start
            }))
            return 0;
        const qsizetype at = out.indexOf("listening on");
        const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
        return quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
    }

    void StopProgram()
    {
        if (!fProcess)
            return;
        // Asks the process to end first and kills it only if it has not finished within 5000 ms.
        fProcess->terminate();
        if (!fProcess->waitForFinished(5000)) {
            fProcess->kill();
            fProcess->waitForFinished(5000);
        }
        fProcess.reset();
    }

    // The address of the program's web service ("http://127.0.0.1:<port>"), empty when none runs.
    QString WebService() const
    {
        const qsizetype at = fOut.indexOf("web service on ");
        if (at < 0)
            return QString();
        // sizeof counts the literal's terminating zero, hence the - 1; from is the first character
        // after the prefix, and the rest up to the newline is the host and port.
        const qsizetype from = at + qsizetype(sizeof("web service on ")) - 1;
        return QStringLiteral("http://") + QString::fromLatin1(fOut.mid(from, fOut.indexOf('\n', at) - from));
    }

    TQuorvixClient& LoggedIn(quint16 port, const QString& login,
                             const std::function<void(TQuorvixClient&)>& before = nullptr)
    {
        // A fresh folder per client (client0/, client1/, ...), so clients made after a restart do
        // not reuse earlier settings.
        const QString folder = fTemp.path() + QStringLiteral("/client%1/").arg(fNextFolder++);
        EXPECT_TRUE(qxtest::SeedSettingsFiles(folder));
        Timing timing;
        timing.ConnectTimeout = 3000;
        auto client = std::make_unique<TQuorvixClient>(nullptr, folder, timing);
        qxloopback::PointAt(*client, port);
        TQuorvixClient& c = *client;
        fClients.push_back(std::move(client));
        bool got = false;
        // Login counts as done when the friend list arrives; the handler captures the local got,
        // so it is cleared before returning.
        c.OnGettedFriendList = [&](QObject*) { got = true; };
        // before runs ahead of Login so a test's handlers already see whatever arrives during the
        // login.
        if (before)
            before(c);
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
            // Answers for other logins are ignored; the match does not depend on letter case.
            if (u->LoginName.compare(login, Qt::CaseInsensitive) == 0)
                seen = u;
        };
        c.RequestUserInformation(login, true);
        // The wait's result is not checked: on timeout the caller simply gets null.
        qxtest::WaitFor([&] { return seen != nullptr; });
        c.OnUserInformationReady = nullptr;
        return seen;
    }

    QTemporaryDir fTemp;
    std::unique_ptr<QProcess> fProcess;
    QByteArray fOut;
    std::vector<std::unique_ptr<TQuorvixClient>> fClients;
    int fNextFolder = 0;
};

}  // namespace

// Accounts given on the command line serve the first run; after a restart with no accounts, alice
// can still log in and bob's new name and watchword come back, so both were kept in the data
// folder.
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
    // Waits on b's own record, which changes only once the server has accepted the rename.
    b.ModifyNameAndWatchword(QStringLiteral("鲍勃"), QStringLiteral("今天很忙"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.Myself() && b.Myself()->DisplayName == QStringLiteral("鲍勃"); }));

    // The clients are dropped before the stop so the restarted program starts without old
    // connections.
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

TEST_F(ProgramContactsTest, SeededTabsAndAdvertisementReachTheEngineAndPushesFollow)
{
    const QString seed = fTemp.path() + QStringLiteral("/seed.json");
    // The seed uses {web} and {site} placeholders, which the checks below expect replaced by the
    // address of the program's web service.
    ASSERT_TRUE(qxtest::WriteFileBytes(seed, R"({
      "accounts": [{"login": "alice", "password": "pw", "name": "A"}],
      "advertisement": {"mainUrl": "{web}/ads/demo.html", "mainHeight": 40, "searchUrl": "{site}/search?q=[%KeyWord%]",
                        "searchHint": "搜"},
      "webTabs": [{"caption": "资讯", "icon": "tab.bmp", "method": "get", "url": "{site}/webtab.aspx"}]
    })"));
    // --web-port 0 starts the web service on a free port, which WebService then reads from the
    // output.
    const quint16 port = StartProgram({QStringLiteral("--seed"), seed, QStringLiteral("--web-port"), QStringLiteral("0")});
    ASSERT_NE(port, 0);
    const QString site = WebService();
    ASSERT_FALSE(site.isEmpty());
    std::vector<TWebTabRecord> tabs;
    QString icon;
    int adverts = 0;
    std::vector<int> messages;
    TQuorvixClient& a = LoggedIn(port, QStringLiteral("alice"), [&](TQuorvixClient& c) {
        c.OnGetWebTabs = [&](QObject*, int, const std::vector<TWebTabRecord>& t) { tabs = t; };
        c.OnDownloadFile = [&](QObject*, const QString& file) { icon = file; };
        c.OnReceivedAdversement = [&](QObject*) { ++adverts; };
        c.OnReceivedSystemMessage = [&](QObject*, const std::shared_ptr<TQuorvixSystemMessage>& m) {
            messages.push_back(m->MessageID);
        };
    });
    // Waits for exactly one tab, a downloaded icon file and exactly one advertisement, all sent as
    // part of the login.
    ASSERT_TRUE(qxtest::WaitFor([&] { return tabs.size() == 1 && !icon.isEmpty() && adverts == 1; }));
    // {site} in the seed became the running web service's address.
    EXPECT_EQ(tabs[0].URL, site + QStringLiteral("/webtab.aspx"));
    EXPECT_TRUE(qxtest::ReadFileBytes(icon).startsWith("BM"));  // the demo icon is a bitmap
    EXPECT_TRUE(a.MainAdVisible);
    EXPECT_TRUE(a.MainAdUrl.endsWith(QStringLiteral("/ads/demo.html")));
    EXPECT_FALSE(a.MainAdUrl.contains(QStringLiteral("{web}")));
    EXPECT_EQ(a.WebSearchUrl, site + QStringLiteral("/search?q=[%KeyWord%]"));

    // The running program pushes what its loopback routes are given.
    QNetworkAccessManager net;
    const auto push = [&](const QString& path, const QByteArray& json) {
        QNetworkRequest request(QUrl(site + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The reply is owned here and deleted when the lambda returns, after its status has been
        // read.
        std::unique_ptr<QNetworkReply> reply(net.post(request, json));
        qxtest::WaitFor([&] { return reply->isFinished(); });
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    EXPECT_EQ(push(QStringLiteral("/_push/advertisement"), R"({"mainUrl": "{web}/other.html", "mainHeight": 30})"), 200);
    // The second advertisement shows the push reached the already connected engine.
    ASSERT_TRUE(qxtest::WaitFor([&] { return adverts == 2; }));
    EXPECT_TRUE(a.MainAdUrl.endsWith(QStringLiteral("/other.html")));
    EXPECT_EQ(a.MainAdHeight, 30);
    EXPECT_EQ(push(QStringLiteral("/_push/systemMessage"), R"({"id": 77, "title": "T", "content": "C"})"), 200);
    EXPECT_TRUE(qxtest::WaitFor([&] { return messages == std::vector<int>{77}; }));
    // A body that is not JSON is refused with status 400.
    EXPECT_EQ(push(QStringLiteral("/_push/systemMessage"), "not json"), 400);
}
