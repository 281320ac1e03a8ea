// The installed messenger with a saved password and auto-login: it logs in
// by itself through the host query, and a browser's 9019 ends it.
#include "LoginFixture.h"

#include "engine/settings/ClientSettings.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "standin/StandinSession.h"

#include <QAction>
#include <QCheckBox>
#include <QProcess>

namespace {

class InstalledAutoLoginTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The installed tree takes the fixture's place.
        QByteArray log;
        ASSERT_TRUE(qxtest::InstallTree(fTemp.path() + QStringLiteral("/installed"), &log)) << log.constData();
        fRoot = fTemp.path() + QStringLiteral("/installed/");
        fProgramFolder = fRoot + QStringLiteral("GXQM/");
        ASSERT_TRUE(QFile::exists(fProgramFolder + QStringLiteral("QXIM")));
        SetHostQueryUrl(fWeb->BaseURL() + QStringLiteral("/hosts"));
    }
};

}  // namespace

TEST_F(InstalledAutoLoginTest, ASavedLoginStartsByItselfAndTheBrowsersUpdateEndsIt)
{
    // A first login in the tree saves the password with auto-login on.
    {
        TMainForm& form = Form();
        form.spbSavePassword->click();
        form.spbAutoLogin->click();
        TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
        ASSERT_TRUE(WaitLoggedIn());
        ASSERT_TRUE(form.QuorvixClient->Settings().PasswordSaved);
        ASSERT_TRUE(form.QuorvixClient->AutoLogin());
        fForm.reset();
        ASSERT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty(); }));
    }
    const int queries = fWeb->HostQueries();
    QProcess messenger;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    messenger.setProcessEnvironment(env);
    messenger.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    messenger.start(fProgramFolder + QStringLiteral("QXIM"), {});
    ASSERT_TRUE(messenger.waitForStarted(10000));
    // The server sees the user online, reached through a host query.
    ASSERT_TRUE(qxtest::WaitFor(
        [&] {
            return fServer->Sessions().size() == 1 && fServer->Sessions().front()->LoginName == QLatin1String("10001");
        },
        30000));
    EXPECT_EQ(fWeb->HostQueries(), queries + 1);
    ASSERT_TRUE(qxtest::WaitFor([] { return TCopyDataChannel::Exists(MessengerWindowClass); }));
    ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, CopyDataQuitForUpdate, QString()));
    ASSERT_TRUE(TCopyDataChannel::Flush());
    EXPECT_TRUE(qxtest::WaitFor([&] { return messenger.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(messenger.exitStatus(), QProcess::NormalExit);
    if (messenger.state() != QProcess::NotRunning) {
        messenger.kill();
        messenger.waitForFinished(5000);
    }
}
