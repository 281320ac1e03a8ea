// The faces of the skinned push buttons and the room window's picture
// buttons: its slot buttons (video and voice) and its tool bar.
#include "Generate.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QByteArray Encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

QByteArray Bmp(const QImage& img) { return Encoded(img.convertToFormat(QImage::Format_RGB888), "BMP"); }

// The whole face of one state, 22 pixels high: a raised plate whose light
// top fades into the state's colour, a dark rim with softened corners and a
// light inner line, so it reads as a button on any window colour. It has no
// see-through pixels: the button draws it opaque.
QImage ButtonFace(int width, const QColor& base, bool flat)
{
    constexpr int h = 22;
    QImage img(width, h, QImage::Format_RGB888);
    QPainter g(&img);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, flat ? base : base.lighter(135));
    fill.setColorAt(0.45, flat ? base : base.lighter(112));
    fill.setColorAt(1, flat ? base : base.darker(108));
    g.fillRect(img.rect(), fill);
    const QColor rim = base.darker(165);
    g.setPen(rim);
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, width - 1, h - 1);
    g.setPen(flat ? base : base.lighter(150));
    g.drawLine(1, 1, width - 2, 1);
    g.end();
    const QColor corner = rim.lighter(150);
    for (const QPoint c : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, h - 1), QPoint(width - 1, h - 1)})
        img.setPixelColor(c, corner);
    return img;
}

void WriteButtonFaces(const QString& imagesFolder)
{
    // Normal, hover, down, disabled, focused (the default button).
    const char* states[] = {"Normal", "Hover", "Down", "Disabled", "Focused"};
    const QColor base(120, 170, 220);
    const QColor tints[] = {base, base.lighter(118), base.darker(118), QColor(196, 200, 206), base.darker(104)};
    constexpr int side = 5, middle = 4, whole = side * 2 + middle;
    for (int s = 0; s < 5; ++s) {
        const QImage face = ButtonFace(whole, tints[s], s == 3);
        const QString prefix = imagesFolder + QStringLiteral("/Button%1") ;
        WriteFileOrDie(prefix.arg(QStringLiteral("Left")) + QLatin1String(states[s]) + ".bmp", Bmp(face.copy(0, 0, side, 22)));
        WriteFileOrDie(prefix.arg(QStringLiteral("Middle")) + QLatin1String(states[s]) + ".bmp",
                       Bmp(face.copy(side, 0, middle, 22)));
        WriteFileOrDie(prefix.arg(QStringLiteral("Right")) + QLatin1String(states[s]) + ".bmp",
                       Bmp(face.copy(side + middle, 0, side, 22)));
    }
}

// A 16 x 16 slot button on the slot's dark ground: a camera or a speaker,
// bright when the slot shows or plays, grey and struck through when not.
QImage SlotGlyph(bool camera, bool on, bool hover)
{
    QImage img(16, 16, QImage::Format_RGB888);
    img.fill(hover ? QColor(70, 90, 120) : QColor(45, 55, 70));
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor ink = on ? (hover ? QColor(150, 240, 160) : QColor(110, 210, 120)) : QColor(150, 155, 165);
    g.setPen(Qt::NoPen);
    g.setBrush(ink);
    if (camera) {
        g.drawRoundedRect(QRectF(1.5, 4.5, 9, 7), 1.5, 1.5);
        const QPointF lens[] = {QPointF(10.5, 8), QPointF(14.5, 5), QPointF(14.5, 11)};
        g.drawPolygon(lens, 3);
    } else {
        g.drawRect(QRectF(2, 6, 3, 4));
        const QPointF cone[] = {QPointF(4.5, 6), QPointF(8.5, 2.5), QPointF(8.5, 13.5), QPointF(4.5, 10)};
        g.drawPolygon(cone, 4);
        if (on) {
            g.setBrush(Qt::NoBrush);
            g.setPen(QPen(ink, 1.2));
            g.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
            g.drawArc(QRectF(7, 3, 8, 10), -60 * 16, 120 * 16);
        }
    }
    if (!on) {
        g.setPen(QPen(QColor(230, 80, 70), 1.6));
        g.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    g.end();
    return img;
}

void WriteSlotButtons(const QString& imagesFolder)
{
    // The video button shows what a click does: video_hide while the slot's
    // video is shown, video_display while it is hidden; the voice button
    // shows the state (audio_display on, audio_hide off).
    for (const bool hover : {false, true}) {
        const QString suffix = hover ? QStringLiteral("_h.bmp") : QStringLiteral(".bmp");
        WriteFileOrDie(imagesFolder + "/video_hide" + suffix, Bmp(SlotGlyph(true, true, hover)));
        WriteFileOrDie(imagesFolder + "/video_display" + suffix, Bmp(SlotGlyph(true, false, hover)));
        WriteFileOrDie(imagesFolder + "/audio_display" + suffix, Bmp(SlotGlyph(false, true, hover)));
        WriteFileOrDie(imagesFolder + "/audio_hide" + suffix, Bmp(SlotGlyph(false, false, hover)));
    }
}

// The room tool bar's 32 x 32 pictures in the skin's blue, on a see-through
// ground so that they sit on any window colour.
QImage ToolPicture(const QString& name)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 100, 180), light(150, 190, 235);
    auto person = [&](qreal x, qreal y, qreal scale, const QColor& c) {
        g.setPen(Qt::NoPen);
        g.setBrush(c);
        g.drawEllipse(QPointF(x, y), 4.5 * scale, 4.5 * scale);
        g.drawChord(QRectF(x - 8 * scale, y + 5 * scale, 16 * scale, 14 * scale), 0, 180 * 16);
    };
    if (name == QLatin1String("Room")) {
        person(11, 9, 0.9, light);
        person(21, 9, 0.9, light);
        person(16, 13, 1.0, ink);
    } else if (name == QLatin1String("WhiteBoard")) {
        g.setPen(QPen(ink, 2));
        g.setBrush(QColor(245, 248, 252));
        g.drawRect(QRectF(4, 5, 24, 16));
        g.drawLine(QPointF(10, 21), QPointF(7, 29));
        g.drawLine(QPointF(22, 21), QPointF(25, 29));
        g.setPen(QPen(light, 2));
        g.drawLine(QPointF(8, 15), QPointF(14, 10));
        g.drawLine(QPointF(14, 10), QPointF(19, 14));
    } else if (name == QLatin1String("Invite") || name == QLatin1String("InviteByName")) {
        person(13, 10, 1.0, ink);
        g.setPen(QPen(QColor(60, 160, 80), 3));
        g.drawLine(QPointF(25, 18), QPointF(25, 28));
        g.drawLine(QPointF(20, 23), QPointF(30, 23));
        if (name == QLatin1String("InviteByName")) {
            g.setPen(QPen(light, 2));
            g.drawLine(QPointF(3, 29), QPointF(16, 29));
        }
    } else if (name == QLatin1String("Settings")) {
        g.setPen(QPen(ink, 4));
        for (int i = 0; i < 8; ++i) {
            g.save();
            g.translate(16, 16);
            g.rotate(45 * i);
            g.drawLine(QPointF(0, 8), QPointF(0, 12));
            g.restore();
        }
        g.setPen(QPen(ink, 3));
        g.setBrush(Qt::white);
        g.drawEllipse(QPointF(16, 16), 7, 7);
    } else if (name == QLatin1String("Record")) {
        g.setPen(QPen(ink, 2));
        g.setBrush(Qt::white);
        g.drawEllipse(QPointF(16, 16), 12, 12);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(210, 60, 60));
        g.drawEllipse(QPointF(16, 16), 6, 6);
    } else if (name == QLatin1String("Exit")) {
        g.setPen(QPen(ink, 2));
        g.setBrush(QColor(235, 240, 248));
        g.drawRect(QRectF(5, 4, 14, 24));
        g.setPen(QPen(QColor(200, 70, 60), 3));
        g.drawLine(QPointF(14, 16), QPointF(28, 16));
        g.drawLine(QPointF(23, 11), QPointF(28, 16));
        g.drawLine(QPointF(23, 21), QPointF(28, 16));
    }
    g.end();
    return img;
}

}  // namespace

void WriteControlPictures(const QString& imagesFolder)
{
    WriteButtonFaces(imagesFolder);
    WriteSlotButtons(imagesFolder);
    for (const char* name : {"Room", "WhiteBoard", "Invite", "InviteByName", "Settings", "Record", "Exit"})
        WriteFileOrDie(imagesFolder + QStringLiteral("/RoomTools/%1.png").arg(QLatin1String(name)),
                       Encoded(ToolPicture(QLatin1String(name)), "PNG"));
}
