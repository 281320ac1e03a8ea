#include "chat/calls/VideoImage.h"

#include <QPaintEngine>
#include <QPainter>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool OpaqueFrameFormat(QImage::Format f)
{
    return f == QImage::Format_BGR888 || f == QImage::Format_RGB888 || f == QImage::Format_RGB32;
}

// Surfaces our pixels go into unchanged: opaque 0xFFRRGGBB is the same value
// premultiplied or not.
bool PlainSurfaceFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// One frame pixel as an opaque QRgb.
template <QImage::Format F>
inline QRgb Pixel(const uchar* line, int x)
{
    if constexpr (F == QImage::Format_RGB32) {
        return 0xFF000000u | reinterpret_cast<const QRgb*>(line)[x];
    } else {
        const uchar* p = line + x * 3;
        if constexpr (F == QImage::Format_BGR888)  // bytes B, G, R: a QRgb's low three bytes
            return 0xFF000000u | (uint(p[2]) << 16) | (uint(p[1]) << 8) | p[0];
        else
            return 0xFF000000u | (uint(p[0]) << 16) | (uint(p[1]) << 8) | p[2];
    }
}

// One frame line widened to the target: frame column sx fills target
// columns [runs[sx], runs[sx + 1]). Runs are filled four pixels at a time;
// the few written past a run's end are overwritten by the next run, and out
// has three pixels to spare at its end.
template <QImage::Format F>
void WidenLine(const uchar* line, int frameWidth, const int* runs, QRgb* out)
{
    for (int sx = 0; sx < frameWidth; ++sx) {
        const QRgb v = Pixel<F>(line, sx);
        QRgb* d = out + runs[sx];
        QRgb* const end = out + runs[sx + 1];
#ifdef __SSE2__
        const __m128i four = _mm_set1_epi32(int(v));
        for (; d < end; d += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), four);
#else
        for (; d < end; ++d)
            *d = v;
#endif
    }
}

void Widen(const QImage& frame, int sy, const int* runs, QRgb* out)
{
    const uchar* line = frame.constScanLine(sy);
    switch (frame.format()) {
    case QImage::Format_BGR888:
        return WidenLine<QImage::Format_BGR888>(line, frame.width(), runs, out);
    case QImage::Format_RGB888:
        return WidenLine<QImage::Format_RGB888>(line, frame.width(), runs, out);
    default:
        return WidenLine<QImage::Format_RGB32>(line, frame.width(), runs, out);
    }
}

}  // namespace

TVideoImage::TVideoImage(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole control: no background fill beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoImage::SetImage(const QImage& image)
{
    // Implicitly shared: no pixels are copied here, and repeated update()s
    // before the next paint merge into one.
    fImage = image;
    update();
}

void TVideoImage::ShowStill(const QImage& still) { SetImage(still); }

// A full-screen picture is 8 MB per frame: a call frame enlarged onto the
// window's own 32-bit surface is written once, line by line, a repeated line
// copied from the one just widened. Qt's general scaling costs about twice as
// much, and a stretch made elsewhere costs a second pass over the 8 MB.
// Anything else (shrinking, scaled or clipped painters, other surfaces) is
// left to drawImage: false.
bool TVideoImage::WriteEnlarged(QPainter& p)
{
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform t = p.deviceTransform();
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image ||
        p.hasClipping() || p.opacity() < 1.0 || t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) ||
        t.dy() != qRound(t.dy()) || !OpaqueFrameFormat(fImage.format()) || width() < fImage.width() ||
        height() < fImage.height() || size() == fImage.size())
        return false;
    auto* surface = static_cast<QImage*>(device);
    if (!PlainSurfaceFormat(surface->format()))
        return false;
    const QRect target = rect().translated(qRound(t.dx()), qRound(t.dy()));
    QRegion region(target & surface->rect());
    // Only the part being repainted: opaque widgets above and parts not
    // asked for keep their pixels.
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty())
        region &= clip;
    const int w = target.width(), h = target.height(), sw = fImage.width(), sh = fImage.height();
    // Frame column sx shows in target columns x with x * sw / w == sx.
    fRuns.resize(size_t(sw) + 1);
    for (int sx = 0; sx <= sw; ++sx)
        fRuns[size_t(sx)] = int((qint64(sx) * w + sw - 1) / sw);
    fLine.resize(size_t(w) + 3);
    // The raster engine made the surface its own when it began, so these
    // are the pixels it paints into.
    uchar* bits = const_cast<uchar*>(surface->constBits());
    const qsizetype stride = surface->bytesPerLine();
    for (const QRect& r : region) {
        const QRgb* from = fLine.data() + (r.left() - target.left());
        const size_t bytes = size_t(r.width()) * 4;
        int lastLine = -1;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int sy = int(qint64(y - target.top()) * sh / h);
            if (sy != lastLine) {
                Widen(fImage, sy, fRuns.data(), fLine.data());
                lastLine = sy;
            }
            std::memcpy(bits + y * stride + qsizetype(r.left()) * 4, from, bytes);
        }
    }
    return true;
}

void TVideoImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (fImage.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    ++fPaints;
    if (WriteEnlarged(p))
        return;
    // Smooth only when shrinking; a stretched call frame stays crisp and cheap.
    p.setRenderHint(QPainter::SmoothPixmapTransform, width() < fImage.width());
    p.drawImage(rect(), fImage);
}

void TVideoImage::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDoubleClick)
        OnDoubleClick();
}
