// The call panel's still pictures and the six chat scenes with their
// thumbnails, drawn from fixed shapes (no randomness), so a rerun gives the
// same files.
#include "Generate.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <cstdlib>

namespace {

// Both sizes feed PaintScene, which places every shape as a fraction of the width and height. A
// 120x53 thumbnail is much wider than the 4:3 scene, so its shapes come out stretched sideways
// rather than as a scaled copy.
constexpr int kSceneW = 480, kSceneH = 360;
constexpr int kThumbW = 120, kThumbH = 53;

// Encodes into an in-memory buffer. A quality of -1 leaves the format's default in place. Any
// encoding failure ends the program with status 1, so a caller never receives an empty result.
QByteArray Encode(const QImage& img, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, format, quality)) {
        std::fprintf(stderr, "cannot encode a %s picture\n", format);
        std::exit(1);
    }
    return bytes;
}

// A person's head and shoulders in front of a lens: what the panel shows while
// no camera picture has arrived.
QImage CameraStill(int w, int h, QColor back, QColor person)
{
    // The image is not filled when it is created. The gradient fill below covers img.rect(), so
    // every pixel is still overwritten.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, back.lighter(135));
    sky.setColorAt(1, back.darker(130));
    g.fillRect(img.rect(), sky);
    // The globe behind the person: a few meridians and parallels.
    const QPointF centre(w / 2.0, h * 0.48);
    // For a 320x240 still, the globe centre is (160, 115.2) and its radius r is 96.
    const qreal r = h * 0.40;
    // The line width grows with the height but never drops below 1. At h=240 it is 2; at h=60 it
    // would be 0.5, so it becomes 1.
    g.setPen(QPen(back.lighter(160), qMax(1.0, h / 120.0)));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(centre, r, r);
    // On each of the two passes, i=1 and i=2, it draws an ellipse with horizontal radius r/3 or
    // 2r/3, which forms a meridian. It also draws two horizontal lines at ±r·i/3 from the centre,
    // which form the parallels.
    for (int i = 1; i <= 2; ++i) {
        g.drawEllipse(centre, r * i / 3.0, r);
        g.drawLine(QPointF(centre.x() - r, centre.y() - r * i / 3.0), QPointF(centre.x() + r, centre.y() - r * i / 3.0));
        g.drawLine(QPointF(centre.x() - r, centre.y() + r * i / 3.0), QPointF(centre.x() + r, centre.y() + r * i / 3.0));
    }
    g.drawLine(QPointF(centre.x() - r, centre.y()), QPointF(centre.x() + r, centre.y()));
    // Head and shoulders.
    g.setPen(Qt::NoPen);
    g.setBrush(person);
    // The head is slightly taller than wide (0.13h by 0.15h). It is sized from h alone, so it
    // stays round whatever the width.
    g.drawEllipse(QPointF(w / 2.0, h * 0.42), h * 0.13, h * 0.15);
    QPainterPath shoulders;
    // The outline starts on the bottom edge, curves up to the neck point (w/2, 0.6h) and mirrors
    // down to the other side. closeSubpath runs back along the bottom edge.
    shoulders.moveTo(w / 2.0 - h * 0.34, h);
    shoulders.cubicTo(w / 2.0 - h * 0.32, h * 0.66, w / 2.0 - h * 0.12, h * 0.60, w / 2.0, h * 0.60);
    shoulders.cubicTo(w / 2.0 + h * 0.12, h * 0.60, w / 2.0 + h * 0.32, h * 0.66, w / 2.0 + h * 0.34, h);
    shoulders.closeSubpath();
    g.drawPath(shoulders);
    // A small camera in the lower right corner.
    const qreal s = h / 10.0;
    const QRectF body(w - 2.6 * s, h - 1.7 * s, 1.6 * s, 1.1 * s);
    g.setBrush(QColor(235, 235, 235));
    g.drawRoundedRect(body, s * 0.15, s * 0.15);
    QPolygonF lens;
    lens << QPointF(body.right(), body.center().y()) << QPointF(body.right() + 0.7 * s, body.top())
         << QPointF(body.right() + 0.7 * s, body.bottom());
    g.drawPolygon(lens);
    g.end();
    return img;
}

// Pale pictures, so the chat text stays readable over them.
void PaintScene(QPainter& g, int scene, int w, int h)
{
    // There is no outline until a case sets a pen. Scenes 1 to 5 have their own cases, and any
    // other number gets the squared paper.
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    switch (scene) {
    case 1: {  // green hills under a morning sky
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(205, 228, 250));
        sky.setColorAt(1, QColor(245, 250, 255));
        g.fillRect(0, 0, w, h, sky);
        g.setBrush(QColor(255, 244, 200));
        g.drawEllipse(QPointF(w * 0.78, h * 0.2), h * 0.09, h * 0.09);
        const QColor hills[] = {QColor(200, 230, 190), QColor(180, 220, 170), QColor(165, 210, 155)};
        for (int i = 0; i < 3; ++i) {
            QPainterPath p;
            // The hill bases sit at 62%, 72% and 82% of the height. Each later, darker hill is
            // drawn over the earlier ones, so nearer hills cover farther ones.
            const qreal base = h * (0.62 + 0.1 * i);
            p.moveTo(0, h);
            p.lineTo(0, base);
            p.cubicTo(w * (0.2 + 0.1 * i), base - h * 0.18, w * (0.5 - 0.05 * i), base + h * 0.1, w, base - h * 0.06);
            p.lineTo(w, h);
            p.closeSubpath();
            g.setBrush(hills[i]);
            g.drawPath(p);
        }
        break;
    }
    case 2: {  // the sea with a low sun
        QLinearGradient sky(0, 0, 0, h * 0.6);
        sky.setColorAt(0, QColor(255, 226, 205));
        sky.setColorAt(1, QColor(255, 245, 225));
        // The sea band starts at int(h*0.6) and its height is h minus that value, so the two bands
        // meet without a gap. At h=53 the sky takes 31 rows and the sea 22.
        g.fillRect(0, 0, w, int(h * 0.6), sky);
        g.setBrush(QColor(255, 215, 170));
        // The sun is centred on the horizon. The sea fill, drawn afterwards, hides its lower half.
        g.drawEllipse(QPointF(w * 0.5, h * 0.6), h * 0.12, h * 0.12);
        QLinearGradient sea(0, h * 0.6, 0, h);
        sea.setColorAt(0, QColor(190, 220, 240));
        sea.setColorAt(1, QColor(225, 240, 250));
        g.fillRect(0, int(h * 0.6), w, h - int(h * 0.6), sea);
        g.setPen(QPen(QColor(245, 250, 255), qMax(1.0, h / 180.0)));
        for (int i = 0; i < 9; ++i) {
            const qreal y = h * 0.64 + i * h * 0.04;
            // (i*53 % 7) gives a column from 0 to 6. For example, i=1 gives 4, so that wave starts
            // at 4w/9.
            const qreal x = (i * 53 % 7) * w / 9.0;
            g.drawLine(QPointF(x, y), QPointF(x + w * 0.18, y));
        }
        break;
    }
    case 3: {  // a quiet night with stars
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(215, 215, 240));
        sky.setColorAt(1, QColor(240, 238, 250));
        g.fillRect(0, 0, w, h, sky);
        g.setBrush(QColor(255, 255, 235));
        g.drawEllipse(QPointF(w * 0.2, h * 0.22), h * 0.08, h * 0.08);
        g.setBrush(QColor(215, 215, 240));
        // This disc has the colour at the top of the sky and is shifted right. It covers part of
        // the moon and leaves a crescent.
        g.drawEllipse(QPointF(w * 0.2 + h * 0.035, h * 0.2), h * 0.07, h * 0.07);
        g.setBrush(QColor(255, 255, 255));
        for (int i = 0; i < 40; ++i) {  // a fixed scatter: multiplicative steps modulo primes
            // 101 and 67 are prime, and i stays below 40. The products therefore give each star a
            // different x and a different y. For example, i=1 lands at x=97/101·w, y=61/67·0.8h.
            const qreal x = (i * 97 % 101) / 101.0 * w;
            const qreal y = (i * 61 % 67) / 67.0 * h * 0.8;
            const qreal s = 1 + (i % 3);
            // Radii of 1 to 3 units scale with w/480. Stars are 1 to 3 pixels in the scene and a
            // quarter of that in the thumbnail.
            g.drawEllipse(QPointF(x, y), s * w / 480.0, s * w / 480.0);
        }
        break;
    }
    case 4: {  // bamboo stems
        g.fillRect(0, 0, w, h, QColor(238, 246, 232));
        for (int i = 0; i < 7; ++i) {
            // Stems are spaced 0.14w apart, and odd ones move 0.03w further right. The last, i=6,
            // starts at 0.90w and ends at 0.925w.
            const qreal x = w * (0.06 + 0.14 * i) + (i % 2) * w * 0.03;
            const qreal stem = w * 0.025;
            g.setBrush(QColor(200, 225, 190 - 4 * i));
            g.drawRect(QRectF(x, 0, stem, h));
            g.setBrush(QColor(180, 210, 170));
            // The four joints sit near 20%, 40%, 60% and 80% of the height. They are shifted by 0,
            // 3% or 6% according to i%3, so neighbouring stems do not line up.
            for (int k = 1; k < 5; ++k)
                g.drawRect(QRectF(x - 1, h * (0.2 * k) + (i % 3) * h * 0.03, stem + 2, h / 90.0 + 1));
            QPainterPath leaf;
            // Each leaf starts at the stem's right edge. Its height cycles through four levels
            // with i%4.
            const QPointF at(x + stem, h * (0.15 + 0.1 * (i % 4)));
            leaf.moveTo(at);
            leaf.quadTo(at + QPointF(w * 0.05, -h * 0.05), at + QPointF(w * 0.1, -h * 0.01));
            leaf.quadTo(at + QPointF(w * 0.05, h * 0.02), at);
            g.setBrush(QColor(190, 222, 178));
            g.drawPath(leaf);
        }
        break;
    }
    case 5: {  // soft bubbles
        QLinearGradient back(0, 0, w, h);
        back.setColorAt(0, QColor(250, 236, 245));
        back.setColorAt(1, QColor(236, 240, 252));
        g.fillRect(0, 0, w, h, back);
        // Alpha 140 lets overlapping bubbles show through each other.
        const QColor tints[] = {QColor(250, 215, 230, 140), QColor(215, 225, 250, 140), QColor(225, 245, 225, 140)};
        for (int i = 0; i < 14; ++i) {
            const qreal x = (i * 37 % 41) / 41.0 * w;
            const qreal y = (i * 23 % 29) / 29.0 * h;
            const qreal r = h * (0.05 + (i % 4) * 0.03);
            // The gradient's centre sits r/3 up and left of the bubble's centre. This puts the
            // white highlight off-centre.
            QRadialGradient bubble(QPointF(x - r / 3, y - r / 3), r);
            bubble.setColorAt(0, QColor(255, 255, 255, 200));
            bubble.setColorAt(1, tints[i % 3]);
            g.setBrush(bubble);
            g.drawEllipse(QPointF(x, y), r, r);
        }
        break;
    }
    default: {  // squared writing paper
        g.fillRect(0, 0, w, h, QColor(252, 250, 240));
        g.setPen(QPen(QColor(222, 232, 242), 1));
        // The grid step is 20 px in the 480-wide scene and 5 px in the 120-wide thumbnail. It
        // never goes below 4.
        const int step = qMax(4, w / 24);
        for (int x = step; x < w; x += step)
            g.drawLine(x, 0, x, h);
        for (int y = step; y < h; y += step)
            g.drawLine(0, y, w, y);
        // The margin line is 2 px wide at x=34 in the scene. In the thumbnail it is 1 px wide at
        // x=9.
        g.setPen(QPen(QColor(245, 200, 200), qMax(1, w / 240)));
        g.drawLine(step * 2 - step / 3, 0, step * 2 - step / 3, h);
        break;
    }
    }
}

}  // namespace

void WriteCallPictures(const QString& imagesFolder)
{
    // The two stills differ only in size and colours. Each is converted to RGB888 before it is
    // encoded as BMP.
    WriteFileOrDie(imagesFolder + QStringLiteral("/worldCam.bmp"),
                   Encode(CameraStill(320, 240, QColor(70, 90, 120), QColor(150, 170, 195)).convertToFormat(QImage::Format_RGB888), "BMP"));
    WriteFileOrDie(imagesFolder + QStringLiteral("/myWorldCam.bmp"),
                   Encode(CameraStill(80, 60, QColor(90, 100, 90), QColor(175, 190, 170)).convertToFormat(QImage::Format_RGB888), "BMP"));
}

void WriteScenes(const QString& backFolder)
{
    // Scenes are numbered from 1. The main picture and its thumbnail under Small share that number
    // as their file name.
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        QImage img(kSceneW, kSceneH, QImage::Format_RGB32);
        QPainter g(&img);
        PaintScene(g, scene, kSceneW, kSceneH);
        g.end();
        // The scene is encoded at JPEG quality 88. The thumbnail below uses 92.
        WriteFileOrDie(backFolder + QStringLiteral("/%1.jpg").arg(scene), Encode(img, "JPEG", 88));
        // The chooser's thumbnail is drawn at its own size, not shrunk, so its
        // thin lines stay visible.
        QImage thumb(kThumbW, kThumbH, QImage::Format_RGB32);
        QPainter t(&thumb);
        PaintScene(t, scene, kThumbW, kThumbH);
        t.end();
        WriteFileOrDie(backFolder + QStringLiteral("/Small/%1.jpg").arg(scene), Encode(thumb, "JPEG", 92));
    }
}
