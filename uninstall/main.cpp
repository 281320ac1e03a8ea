// UnInstall: removes the installation it lives in, keeping the users' data.
#include "platform/QtLanguage.h"
#include "uninstall/forms/Uninstaller.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace {

// An exception that reaches the event loop ends the run without a box; it is
// reported on stderr, as the program folder may be gone already.
class TUninstallApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override
    {
        try {
            return QApplication::notify(receiver, e);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "UnInstall: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "UnInstall: unknown error\n");
        }
        exit(TUninstaller::ExitFailed);
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    TUninstallApplication app(argc, argv);
    UseChineseLanguage(app);
    app.setApplicationName(QStringLiteral("UnInstall"));
    app.setQuitOnLastWindowClosed(false);
    TUninstaller uninstaller(QCoreApplication::applicationFilePath());
    QObject::connect(&uninstaller, &TUninstaller::Finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    uninstaller.Start();
    return app.exec();
}
