/*
 * Runs the browser as a single instance. GXApplicationMain sets up the engine flags and the Qt
 * application, then calls Initialize, which either takes the instance lock or forwards the
 * arguments to the running browser and returns false. Run then builds the main frame, listens on
 * the copy-data channel and routes received messages to WMCopyData. It handles its own arguments
 * directly and ends the window on SIGTERM. gApplication points to the live instance.
 */
#include "GXApplication.h"

#include "CommandLine.h"
#include "browser/main/MainFrm.h"
#include "browser/tabs/BrowserProfile.h"
#include "platform/CopyDataChannel.h"
#include "platform/InstanceLock.h"
#include "platform/Logs.h"
#include "platform/QtLanguage.h"
#include "platform/WebEngineFlags.h"
#include "suite/links/GXProcessMessages.h"
#include "ui/web/SceneGraphChoice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Unhandled exceptions of one event are logged and the loop goes on.
class TGXQtApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Returning false reports the event as unhandled after the exception is logged.
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            AppendLog(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            AppendLog(QStringLiteral("unknown exception"));
        }
        return false;
    }
};

// Self-pipe pair for SIGTERM. The handler only writes one byte, which is allowed inside a signal
// handler. The notifier reads it in the event loop and closes the window there.
int gSignalFd[2] = {-1, -1};

void OnTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(gSignalFd[1], &c, 1);
}

// SIGTERM (session end, kill) closes the window the normal way.
void CloseOnTerminate(QWidget* window)
{
    // If the pair cannot be made, no handler is installed and SIGTERM keeps its default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalFd) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalFd[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char c;
        [[maybe_unused]] const auto n = ::read(gSignalFd[0], &c, 1);
        window->close();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls that SIGTERM interrupts resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
}

void Fail(const QString& message)
{
    AppendLog(message);
    std::fprintf(stderr, "QXExplorer: %s\n", message.toLocal8Bit().constData());
}

TGXApplication* gApplication = nullptr;

}  // namespace

TGXApplication* GetGXApplication()
{
    return gApplication;
}

TGXApplication::TGXApplication()
{
    gApplication = this;
}

// The main window goes first. The channel is then closed, pending sends get up to 1000 ms to
// flush, and the senders are closed.
TGXApplication::~TGXApplication()
{
    fMain.reset();
    if (fChannel)
        fChannel->Close();
    TCopyDataChannel::Flush(1000);
    TCopyDataChannel::CloseSenders();
    if (gApplication == this)
        gApplication = nullptr;
}

bool TGXApplication::Initialize(const QStringList& arguments)
{
    fArguments = arguments;
    return ForwardToRunningInstance();
}

bool TGXApplication::ForwardToRunningInstance()
{
    // The lock first: two browsers started together must not both become the
    // first one (two engines on one profile folder).
    fLock = std::make_unique<TInstanceLock>(QStringLiteral("QXExplorer"));
    QElapsedTimer waited;
    waited.start();
    // Retries every 20 ms. Forwarding counts only when a browser window is found and both send and
    // flush succeed. After WaitForChannelMs it logs and throws, and GXApplicationMain returns 1.
    while (true) {
        if (fLock->TryLock())
            return true;  // no browser, or its holder died: take over
        if (!FindBrowserWindow().isEmpty()) {
            const TCommandLineMessage m = CommandLineMessage(fArguments, false);
            if (m.Send && TCopyDataChannel::Send(BrowserWindowClass, m.Code, m.Text) && TCopyDataChannel::Flush())
                return false;
        }
        if (waited.elapsed() > WaitForChannelMs) {
            Fail(QStringLiteral("另一个浏览器正在启动，但没有应答；请稍后再试。"));
            throw std::runtime_error("the running browser does not answer");
        }
        QThread::msleep(20);
    }
}

int TGXApplication::CreateFormsAndRun()
{
    // The main form is the connection's context, so the lambda stops being called once the form is
    // destroyed.
    fMain = std::make_unique<TGXFrmMain>();
    fChannel = std::make_unique<TCopyDataChannel>();
    QObject::connect(fChannel.get(), &TCopyDataChannel::CopyDataReceived, fMain.get(),
                     [this](int code, const QString& text) { fMain->WMCopyData(code, text); });
    QString error;
    if (!fChannel->Listen(BrowserWindowClass, true, &error))
        throw std::runtime_error(("cannot open the browser's channel: " + error).toStdString());
    CloseOnTerminate(fMain.get());
    fMain->showMaximized();
    // Here ownWindow is true, so with no arguments nothing is delivered, and a plain URL gets the
    // start-URL code.
    const TCommandLineMessage m = CommandLineMessage(fArguments, true);
    if (m.Send)
        fMain->WMCopyData(m.Code, m.Text);
    const int code = qApp->exec();
    fChannel->Close();
    fMain.reset();
    return code;
}

// Startup failures thrown from CreateFormsAndRun are logged and shown on stderr, and the exit code
// is 1.
int TGXApplication::Run()
{
    try {
        return CreateFormsAndRun();
    } catch (const std::exception& e) {
        Fail(QStringLiteral("浏览器启动失败：") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Fail(QStringLiteral("浏览器启动失败"));
    }
    fMain.reset();
    return 1;
}

int GXApplicationMain(int argc, char** argv)
{
    AllowWebEngineAsRoot();
    SkipOpenGLWithoutGraphicsDevice();
    RegisterBrowserSchemes();
    QCoreApplication::setApplicationName(QStringLiteral("QXExplorer"));
    TGXQtApplication app(argc, argv);
    UseSoftwareScenesWithoutGpu();
    UseChineseLanguage(app);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    TGXApplication browser;
    // Initialize returns false after forwarding to a running browser, so this process exits with
    // 0.
    try {
        if (!browser.Initialize(arguments))
            return 0;
    } catch (...) {
        return 1;
    }
    return browser.Run();
}
