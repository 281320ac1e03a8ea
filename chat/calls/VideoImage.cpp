#include "chat/calls/VideoImage.h"

#include <QPainter>

TVideoImage::TVideoImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoImage::SetImage(const QImage& image)
{
    fImage = image;
    update();
}

void TVideoImage::ShowStill(const QImage& still) { SetImage(still); }

void TVideoImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (fImage.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Smooth only when shrinking a lot; stretching a 320 x 240 frame to a
    // full screen stays cheap on the main thread.
    p.setRenderHint(QPainter::SmoothPixmapTransform, width() < fImage.width());
    // The decoder's 24-bit frames take a slow stretching path; turning the
    // small frame into 32-bit pixels first makes a full-screen stretch several
    // times cheaper.
    const bool fast = fImage.format() == QImage::Format_RGB32 || fImage.format() == QImage::Format_ARGB32_Premultiplied;
    p.drawImage(rect(), fast ? fImage : fImage.convertToFormat(QImage::Format_RGB32));
    ++fPaints;
}

void TVideoImage::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDoubleClick)
        OnDoubleClick();
}
