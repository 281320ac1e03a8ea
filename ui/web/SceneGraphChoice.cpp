#include "ui/web/SceneGraphChoice.h"

#include <QByteArray>
#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

// GL_RENDERER of a context on this display, empty when none can be made.
QByteArray GLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer = name ? QByteArray(name) : QByteArray();
    context.doneCurrent();
    return renderer;
}

bool ChooseScenes()
{
    // A choice made by the user (QT_QUICK_BACKEND) stands.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return false;
    // Without OpenGL there is no renderer to ask, only the software one.
    const QByteArray renderer = qgetenv("QT_XCB_GL_INTEGRATION") == "none" ? QByteArray() : GLRenderer().toLower();
    const bool software = renderer.isEmpty() || renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
                          renderer.contains("swrast") || renderer.contains("software rasterizer");
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return software;
}

// A device node through which a graphics card could draw.
bool HasGraphicsDevice()
{
    if (!QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System).isEmpty())
        return true;
    return !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia*")}, QDir::System).isEmpty();
}

}  // namespace

bool SkipOpenGLWithoutGraphicsDevice()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") ||
        HasGraphicsDevice())
        return false;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

bool UseSoftwareScenesWithoutGpu()
{
    // Asking makes an OpenGL context, which loads the driver: once is enough.
    static const bool software = ChooseScenes();
    return software;
}
