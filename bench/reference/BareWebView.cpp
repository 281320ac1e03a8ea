// bench_footprint_bare: the reference of bench_footprint. A bare Qt program
// with one QWebEngineView showing the given page in a window of the given
// size, the web engine and its scenes started as the messenger starts them.
//
//   bench_footprint_bare <address> <width> <height>
#include "platform/WebEngineFlags.h"
#include "ui/web/SceneGraphChoice.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    AllowWebEngineAsRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    UseSoftwareScenesWithoutGpu();
    const QStringList args = app.arguments();
    QWebEngineView view;
    view.resize(args.value(2, QStringLiteral("280")).toInt(), args.value(3, QStringLiteral("616")).toInt());
    view.load(QUrl(args.value(1)));
    view.show();
    return app.exec();
}
