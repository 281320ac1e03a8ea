#include "ShellFixture.h"

#include "engine/net/BlockingTCPServer.h"
#include "platform/CopyDataChannel.h"
#include "suite/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"
#include "tests/support/LoopbackClient.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <cstdio>

// A single file is copied to exactly to; a folder is walked recursively and each file keeps its
// path relative to from, e.g. from /a, file /a/x/y.txt and to /b give /b/x/y.txt.
void ShellFixture::CopyTree(const QString& from, const QString& to)
{
    if (QFileInfo(from).isFile()) {
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
        return;
    }
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        // Parent folders are made first because QFile::copy does not create them; it also does not
        // overwrite an existing target.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

void ShellFixture::SetUp()
{
    ASSERT_TRUE(fTemp.isValid());
    ASSERT_TRUE(fFolders.Make(fTemp.path()));
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    fRoot = fTemp.path() + QStringLiteral("/root/");
    // Both keep a trailing slash because file names are appended directly, as in fProgramFolder +
    // "Logs.txt".
    fProgramFolder = fRoot + QStringLiteral("GXQM/");
}

void ShellFixture::TearDown()
{
    if (HasFailure() && QFile::exists(fProgramFolder + QStringLiteral("Logs.txt")))  // what the window logged tells why
        std::fprintf(stderr, "Logs.txt:\n%s\n", qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("Logs.txt")).constData());
    // Open message boxes are closed before the form goes, so none is left over for the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
    // The form is destroyed before the peers log out and before the server's sessions are awaited.
    fForm.reset();
    for (auto& peer : fPeers)
        if (peer->Connected())
            peer->Logout();
    fPeers.clear();
    TCopyDataChannel::CloseSenders();
    if (fServer)
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    fWeb.reset();
    TQuorvixSkinForm::SetSkinsFolder(QString());
    fFolders.Restore();
}

void ShellFixture::CopyData(const QString& relative)
{
    CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/") + relative, fProgramFolder + relative);
}

void ShellFixture::LayInstalledTree(bool skinsFromCopy)
{
    // chopped(1) drops the trailing slash so the relative paths, which start with one, join
    // cleanly: files land at root/GXQM/<relative path>.
    CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM"), fProgramFolder.chopped(1));
    // QFile::copy refuses an existing target, so calling this twice in a test fails here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), fProgramFolder + QStringLiteral("History.dat")));
    TQuorvixSkinForm::SetSkinsFolder(skinsFromCopy ? fProgramFolder + QStringLiteral("Skins")
                                                   : QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
}

void ShellFixture::MakeStandin()
{
    fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
    fStore = std::make_unique<TAccountStore>();
    fService = std::make_unique<TLoginService>(*fServer, *fStore);
}

void ShellFixture::StartStandin()
{
    // Port 0 lets the system pick a free port, read back through Port().
    ASSERT_TRUE(fServer->Listen(0));
    // The login's host query names the in-process server.
    fWeb = std::make_unique<TStandinWebService>(*fStore, fServer->Port());
    ASSERT_TRUE(fWeb->Listen(0));
    SetHostQueryUrl(fWeb->BaseURL() + QStringLiteral("/hosts"));
}

void ShellFixture::SetHostQueryUrl(const QString& url)
{
    // HostConfig sits in fRoot, beside the program folder, not inside it.
    WriteIniString(fRoot + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), url);
}

TMainForm& ShellFixture::MakeForm(TChatWindows& chatWindows, const TShellTiming& timing)
{
    // Made only once: later calls ignore chatWindows and timing and return the first form.
    if (!fForm) {
        fForm = std::make_unique<TMainForm>(fProgramFolder, chatWindows, timing, fEngineTiming);
        TQuorvixClient& c = *fForm->QuorvixClient;
        // Port 0 and no automatic connect, so each test decides itself when the window logs in.
        c.SetMainListenPort(0);
        c.SetAutoConnect(false);
    }
    return *fForm;
}

TQuorvixClient& ShellFixture::LoggedInEngine(const QString& login, const QString& password,
                                             const std::function<void(TQuorvixClient&)>& prepare)
{
    // Each login gets its own folder, peer-<login>/, so two peers with the same login share one.
    const QString folder = fTemp.path() + QStringLiteral("/peer-%1/").arg(login);
    EXPECT_TRUE(qxtest::SeedSettingsFiles(folder, fPeerSettingsFolder));
    auto client = std::make_unique<TQuorvixClient>(nullptr, folder, fEngineTiming);
    qxloopback::PointAt(*client, fServer->Port());
    TQuorvixClient& c = *client;
    // Owned by fPeers so TearDown can log it out; the returned reference stays valid because the
    // client lives on the heap.
    fPeers.push_back(std::move(client));
    if (prepare)
        prepare(c);
    // A failed login within 20000 ms is only an EXPECT, so the test goes on with an engine that is
    // not connected.
    EXPECT_TRUE(qxloopback::LogIn(c, login, password, 20000)) << login.toStdString();
    return c;
}

void ShellFixture::CloseListeners(TQuorvixClient& c)
{
    // Each listener object is closed before the list is cleared.
    for (const auto& entry : c.Listeners)
        entry.Object->Close();
    c.Listeners.Clear();
}
