#include "ui/web/SceneGraphChoice.h"

#include <QByteArray>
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
    const QByteArray renderer = GLRenderer().toLower();
    const bool software = renderer.isEmpty() || renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
                          renderer.contains("swrast") || renderer.contains("software rasterizer");
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return software;
}

}  // namespace

bool UseSoftwareScenesWithoutGpu()
{
    // Asking makes an OpenGL context, which loads the driver: once is enough.
    static const bool software = ChooseScenes();
    return software;
}
