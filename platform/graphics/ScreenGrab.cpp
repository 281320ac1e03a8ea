/*
 * Grabs the primary screen into an RGB32 image measured in device pixels. A failure leaves Image
 * null and puts a reason in Error.
 */
#include "platform/graphics/ScreenGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

TScreenGrab GrabPrimaryScreen()
{
    TScreenGrab grab;
    // Wayland is checked before any grab is tried.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Wayland keeps other programs' windows from us; the desktop's screenshot portal is not used yet.
        grab.Error = QStringLiteral("此桌面（Wayland）不允许程序直接读取屏幕内容。");
        return grab;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        grab.Error = QStringLiteral("没有找到屏幕。");
        return grab;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull()) {
        grab.Error = QStringLiteral("显示服务器没有交出屏幕图像。");
        return grab;
    }
    // The image's own pixel ratio is reset to 1 so its coordinates count device pixels; the
    // screen's ratio is kept in DevicePixelRatio instead.
    grab.Image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    grab.DevicePixelRatio = screen->devicePixelRatio();
    grab.Image.setDevicePixelRatio(1);
    return grab;
}
