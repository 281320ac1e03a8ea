// QXIM: the messenger's program block.
#include "chat/windows/QXChatWindows.h"
#include "platform/CopyDataChannel.h"
#include "platform/InstanceLock.h"
#include "platform/QtLanguage.h"
#include "platform/WebEngineFlags.h"
#include "shell/app/QXApplication.h"
#include "shell/app/SingleInstance.h"
#include "shell/app/TrueHiddenMainForm.h"
#include "suite/links/GXProcessMessages.h"
#include "shell/main/CookieBrowser.h"
#include "shell/main/MainForm.h"
#include "ui/web/SceneGraphChoice.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// The program folder before the application object exists.
QString ProgramFolderOf(const char* argv0)
{
    QFileInfo self(QStringLiteral("/proc/self/exe"));
    QString path = self.exists() ? self.canonicalFilePath() : QString::fromLocal8Bit(argv0);
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString programFolder = ProgramFolderOf(argv[0]);
    TShellTiming timing;

    // One messenger per user: take the lock, or hand over to the one that holds it.
    TInstanceLock lock(QStringLiteral("Quorvim"));
    QString error;
    const TStartDecision decision = ActivatePreviousInstance(lock, timing, &error);
    TCopyDataChannel::CloseSenders();
    switch (decision) {
    case TStartDecision::HandedOver:
        return 0;
    case TStartDecision::Failed:
        std::fprintf(stderr, "QXIM: %s\n", qPrintable(error));
        return 1;
    case TStartDecision::Run:
        break;
    }

    // The hidden web page of the cookie sign-on shares contexts with the windows.
    AllowWebEngineAsRoot();
    SkipOpenGLWithoutGraphicsDevice();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TQXApplication app(argc, argv);
    // Asked when the web engine is first needed, after the login panel is drawn.
    TCookieBrowser::BeforeWebEngine = [] { UseSoftwareScenesWithoutGpu(); };
    UseChineseLanguage(app);
    TQXApplication::SetLogFolder(programFolder);
    app.setApplicationName(QStringLiteral("翠鸣聊聊"));
    app.setQuitOnLastWindowClosed(false);
    app.WatchTerminationSignals();

    TQXChatWindows chatWindows;
    int code = 0;
    {
        TTrueHiddenMainForm hidden(programFolder, chatWindows, timing);
        QObject::connect(&app, &TQXApplication::TerminationRequested, &hidden, [&hidden] {
            if (TheMainForm)
                TheMainForm->QueryEndSession();  // logs out, then quits
            else
                hidden.Close(0);
        });
        hidden.Start(IsOSBootStart(arguments) ? timing.OSBootWaitMs : 0);
        code = app.exec();
        // The main window, and with it the engine, goes before anything else.
        hidden.FreeMainForm();
    }
    TCopyDataChannel::Flush();
    TCopyDataChannel::CloseSenders();
    lock.Unlock();
    return code;
}
