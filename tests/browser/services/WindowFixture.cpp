/*
 * Sets up each test's world: a temporary root whose host files point at a local test web service
 * holding one account, and the main window with its program launches and external opens swapped
 * for counters and a record. StartMessengerPeer adds a channel peer that plays the messenger, and
 * it must listen before MakeWindow for the show-time messages to be set apart. FromMessenger calls
 * the window's handler directly rather than going through the channel. TearDown closes message
 * boxes first, then the window, the peer and the senders, and the web service last.
 */
#include "WindowFixture.h"

#include "browser/tabs/BrowserProfile.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"

#include <QAbstractButton>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

// As in the program: the browser's schemes exist before the application object.
const bool kSchemes = (RegisterBrowserSchemes(), true);

}  // namespace

// Each poll first runs pending deferred deletes, so objects passed to deleteLater are gone before
// the predicate looks at them.
bool Wait(const std::function<bool()>& pred, int timeoutMs)
{
    return qxtest::WaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pred();
        },
        timeoutMs);
}

void ServicesWindowTest::SetUp()
{
    ASSERT_TRUE(fDir.isValid());
    fRoot = fDir.path() + u'/';
    for (const char* sub : {"Extensions", "onlineshare", "Update", "GXQM"})
        QDir().mkpath(fRoot + sub);
    fStore = std::make_unique<TAccountStore>();
    TAccountStore::Account a;
    a.Login = QStringLiteral("10001");
    a.DisplayName = QStringLiteral("演示一");
    fStore->AddAccount(a, QStringLiteral("demo"));
    fWeb = std::make_unique<TStandinWebService>(*fStore, 1);
    // Port 0 takes any free port; the base address is read only after this, for the host files
    // below.
    ASSERT_TRUE(fWeb->Listen(0));
    const QString base = fWeb->BaseURL();
    const QString host = fRoot + "HostConfig", user = fRoot + "UserHostConfig";
    WriteIniString(host, "LoginHosts", "LonginHost", base + "/hosts");
    WriteIniString(host, "LoginHosts", "WebCookiesHost", base + "/cookie");
    WriteIniString(host, "LoginHosts", "RegisterHost", base + "/register.aspx");
    WriteIniString(host, "Hosts", "UpdateSessionFile", base + "/update/Session.ini");
    WriteIniString(host, "WebHost", "QXWEB", base + "/");
    WriteIniString(user, "Hosts", "WebFavHost", base + "/");
    WriteIniString(user, "OnlineCommentHost", "OnlineAddBaseHost", base + "/onlineadd.aspx");
    WriteIniString(user, "OnlineCommentHost", "CommentAddBaseHost", base + "/addreview.aspx");
    WriteIniString(user, "OnlineCommentHost", "WebIntroduceHost", base + "/introduce/");
    WriteIniString(user, "OnlineCommentHost", "SuportHost", base + "/suport");
    // The installed version the update checks compare with the service's offered one.
    WriteIniString(fRoot + "Update/Updategrad.ini", "Update", "GXBrowserVer", "2.1");
    // No start-up update check or login pop-up unless a test asks for one.
    WriteIniString(fRoot + "Extensions/Config", "AutoUpdate", "Default", "0");
    WriteIniString(fRoot + "DefaultConfig", "FirstRun", "Default", "0");
}

void ServicesWindowTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
    fMain.reset();
    if (fPeer)
        fPeer->Close();
    TCopyDataChannel::CloseSenders();
    fWeb.reset();
}

// StartMessenger always reports success, and StartUpdaterProgram returns fUpdaterStarts, so a test
// can make the updater fail to start.
void ServicesWindowTest::MakeWindow()
{
    fMain = std::make_unique<TGXFrmMain>(fRoot);
    fMain->StartMessenger = [this] {
        ++fMessengerStarts;
        return true;
    };
    fMain->StartUpdaterProgram = [this] {
        ++fUpdaterCalls;
        return fUpdaterStarts;
    };
    fMain->OpenExternal = [this](const QUrl& url) { fExternal.push_back(url); };
    fMain->showMaximized();
    // Being shown asks a running messenger for its session and colour: keep
    // those apart from what the tests send for.
    if (fPeer && WaitReceived(2)) {
        fShowMessages.assign(fReceived.begin(), fReceived.begin() + 2);
        fReceived.erase(fReceived.begin(), fReceived.begin() + 2);
    }
}

void ServicesWindowTest::StartMessengerPeer()
{
    fPeer = std::make_unique<TCopyDataChannel>();
    QObject::connect(fPeer.get(), &TCopyDataChannel::CopyDataReceived,
                     [this](int code, const QString& text) { fReceived.emplace_back(code, text); });
    QString error;
    ASSERT_TRUE(fPeer->Listen(MessengerWindowClass, true, &error)) << error.toStdString();
}

// A direct call: the window has handled the message by the time this returns.
void ServicesWindowTest::FromMessenger(int code, const QString& text)
{
    fMain->WMCopyData(code, text);
}

// Sends id, the password "demo" of the account added in SetUp, and the display name, in that
// order.
void ServicesWindowTest::LogIn(const QString& id)
{
    FromMessenger(CopyDataUserId, id);
    FromMessenger(CopyDataPassword, QStringLiteral("demo"));
    FromMessenger(CopyDataDisplayName, QStringLiteral("演示一"));
}

QMessageBox* ServicesWindowTest::Box() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

bool ServicesWindowTest::WaitBox(const QString& text)
{
    return Wait([&] { return Box() && Box()->text() == text; }, 10000);
}

// Clicks the button, then waits up to 5 seconds for that box to stop being the visible one; the
// wait's result is not checked.
void ServicesWindowTest::Answer(QMessageBox::StandardButton button)
{
    QMessageBox* box = Box();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(button), nullptr);
    box->button(button)->click();
    Wait([&] { return Box() != box; }, 5000);
}

// The service's record of posts as JSON text, which the tests search by substring.
QByteArray ServicesWindowTest::Posts()
{
    return fWeb->PostsJson();
}
