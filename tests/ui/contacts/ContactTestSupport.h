#pragma once
// Shared pieces of the contact view tests: a pinned font, solid test pictures
// and synthetic mouse events sent through the widgets' own event handling.
#include "ui/contacts/ScrollBarPictures.h"
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace contacttest {

inline QFont PinnedFont()
{
    static const bool loaded =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc")) >= 0;
    Q_UNUSED(loaded);
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(12);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

inline QImage Solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Normal pictures of a scroll bar: arrows 14 x 16, thumb pieces 14 x 4.
inline void SetBarPictures(TScrollBarPictures& p)
{
    p.ScrollTopButtonPictureNormal = p.ScrollBottomButtonPictureNormal = Solid(14, 16, qRgb(1, 2, 3));
    p.ScrollBarButtonTopPictureNormal = p.ScrollBarButtonMiddlePictureNormal = p.ScrollBarButtonBottomPictureNormal =
        Solid(14, 4, qRgb(1, 2, 3));
}

inline void Mouse(QWidget* w, QEvent::Type type, const QPoint& p, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::NoButton
                                         : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, const QPoint& p)
{
    Mouse(w, QEvent::MouseMove, p);
    Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
}

// Largest difference of any channel between two images of the same size; -1 when sizes differ.
inline int MaxPixelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Share of pixels differing by more than `tolerance` in any channel.
inline double DifferingShare(const QImage& a, const QImage& b, int tolerance)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int bad = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) > tolerance)
                ++bad;
        }
    return double(bad) / (x.width() * x.height());
}

}  // namespace contacttest
