// Pictures and sounds of the installation: system head images and default
// faces as GIF (our own encoder: Qt reads GIF but writes none), the notice
// picture of the system-message page, and the notice sounds as PCM WAV.
// Everything is computed with integer arithmetic so that a rerun gives the
// same bytes on any machine.
#include "Generate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QVector>
#include <cstdio>
#include <cstdlib>

namespace {

const QRgb kTransparent = qRgb(255, 0, 255);

void PutLe16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void PutLe32(QByteArray& out, quint32 v)
{
    PutLe16(out, int(v & 0xFFFF));
    PutLe16(out, int(v >> 16));
}

// Packs variable-width codes least significant bit first, as GIF's LZW wants.
struct BitPacker {
    QByteArray bytes;
    quint32 acc = 0;
    int bits = 0;
    void Put(int code, int width)
    {
        acc |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    void Flush()
    {
        if (bits > 0)
            bytes.append(char(acc & 0xFF));
        acc = 0;
        bits = 0;
    }
};

// One-frame GIF89a with a 256-entry colour table. The LZW stream sends every
// pixel as a literal and a clear code every 250 literals, so the code width
// stays at 9 bits: larger than a compressing encoder, but simple and valid.
QByteArray EncodeGif(const QImage& source)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    QVector<QRgb> palette;
    QHash<QRgb, int> index;
    QVector<int> pixels;
    pixels.reserve(img.width() * img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) | 0xFF000000u;
            auto it = index.find(c);
            if (it == index.end()) {
                if (palette.size() == 256) {
                    std::fprintf(stderr, "GIF picture with more than 256 colours\n");
                    std::exit(1);
                }
                it = index.insert(c, int(palette.size()));
                palette.append(c);
            }
            pixels.append(*it);
        }
    const int transparent = index.value(kTransparent | 0xFF000000u, -1);

    QByteArray out("GIF89a");
    PutLe16(out, img.width());
    PutLe16(out, img.height());
    out.append(char(0xF7));  // global table of 256 colours, 8 bits per primary
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (transparent >= 0) {
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(char(transparent));
        out.append(char(0));
    }
    out.append(char(0x2C));
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, img.width());
    PutLe16(out, img.height());
    out.append(char(0));
    out.append(char(8));  // minimum code size

    const int clear = 256, end = 257, width = 9;
    BitPacker bits;
    bits.Put(clear, width);
    int sinceClear = 0;
    for (int p : pixels) {
        if (sinceClear == 250) {
            bits.Put(clear, width);
            sinceClear = 0;
        }
        bits.Put(p, width);
        ++sinceClear;
    }
    bits.Put(end, width);
    bits.Flush();
    for (int pos = 0; pos < bits.bytes.size(); pos += 255) {
        const QByteArray block = bits.bytes.mid(pos, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

QImage Canvas(int w, int h, QRgb fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// System head images: a shoulders-and-head figure on a coloured tile.
void WriteHeadImages(const QString& folder)
{
    const QRgb tiles[kHeadImageCount] = {qRgb(70, 130, 200), qRgb(60, 160, 110), qRgb(220, 120, 60),
                                         qRgb(150, 90, 190), qRgb(200, 70, 90),  qRgb(40, 150, 160),
                                         qRgb(180, 160, 50), qRgb(100, 100, 110), qRgb(230, 140, 170),
                                         qRgb(90, 120, 60)};
    const QRgb skins[3] = {qRgb(250, 220, 190), qRgb(230, 190, 150), qRgb(190, 140, 100)};
    const QRgb hair[4] = {qRgb(40, 30, 20), qRgb(110, 70, 30), qRgb(20, 20, 20), qRgb(160, 120, 60)};
    for (int n = 0; n < kHeadImageCount; ++n) {
        QImage img = Canvas(40, 40, tiles[n]);
        QPainter g(&img);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(QRgb(0xFFFFFFFF)).darker(105 + 5 * (n % 4)));
        g.drawEllipse(6, 26, 28, 24);  // shoulders
        g.setBrush(QColor(hair[n % 4]));
        g.drawEllipse(11, 5, 18, 16);
        g.setBrush(QColor(skins[n % 3]));
        g.drawEllipse(12, 9, 16, 17);
        g.setBrush(QColor(30, 30, 30));
        g.drawRect(16, 15, 2, 2);
        g.drawRect(22, 15, 2, 2);
        g.setBrush(QColor(190, 60, 60));
        g.drawRect(18, 21, 4, 1);
        g.end();
        WriteFileOrDie(QStringLiteral("%1/%2.gif").arg(folder).arg(n), EncodeGif(img));
    }
}

// Default faces: a round face whose eyes and mouth tell the feeling.
void DrawFace(QPainter& g, int kind)
{
    const QColor yellow(250, 210, 50), edge(200, 140, 20), ink(60, 40, 20), red(210, 40, 40);
    g.setPen(QPen(edge, 1));
    g.setBrush(kind == 4 ? QColor(240, 120, 80) : yellow);
    if (kind == 10) {  // heart
        g.setPen(Qt::NoPen);
        g.setBrush(red);
        g.drawEllipse(3, 4, 10, 10);
        g.drawEllipse(11, 4, 10, 10);
        const QPoint tip[3] = {QPoint(3, 10), QPoint(21, 10), QPoint(12, 21)};
        g.drawPolygon(tip, 3);
        return;
    }
    if (kind == 11) {  // rose
        g.setPen(QPen(QColor(40, 130, 40), 2));
        g.drawLine(12, 12, 12, 22);
        g.drawLine(12, 17, 16, 15);
        g.setPen(Qt::NoPen);
        g.setBrush(red);
        g.drawEllipse(6, 2, 12, 12);
        g.setBrush(QColor(150, 20, 30));
        g.drawEllipse(10, 6, 4, 4);
        return;
    }
    g.drawEllipse(1, 1, 21, 21);
    g.setPen(QPen(ink, 1));
    g.setBrush(ink);
    auto eyes = [&](bool leftOpen, bool rightOpen) {
        if (leftOpen)
            g.drawRect(7, 8, 2, 3);
        else
            g.drawLine(6, 9, 9, 9);
        if (rightOpen)
            g.drawRect(14, 8, 2, 3);
        else
            g.drawLine(13, 9, 16, 9);
    };
    g.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0: eyes(true, true); g.drawArc(6, 9, 11, 8, 200 * 16, 140 * 16); break;             // smile
    case 1: eyes(false, false); g.setBrush(red); g.drawChord(6, 10, 11, 9, 180 * 16, 180 * 16); break;  // laugh
    case 2: eyes(true, true); g.drawArc(7, 15, 9, 6, 20 * 16, 140 * 16); break;              // sad
    case 3: eyes(true, true); g.drawEllipse(9, 14, 4, 5); break;                             // surprised
    case 4: eyes(true, true); g.drawLine(6, 6, 10, 8); g.drawLine(17, 6, 13, 8); g.drawLine(8, 17, 15, 17); break;
    case 5: eyes(true, false); g.drawArc(6, 9, 11, 8, 200 * 16, 140 * 16); break;            // wink
    case 6:                                                                                   // shy
        eyes(false, false);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(240, 130, 130));
        g.drawEllipse(4, 12, 4, 3);
        g.drawEllipse(15, 12, 4, 3);
        g.setPen(QPen(ink, 1));
        g.drawLine(10, 17, 13, 17);
        break;
    case 7:  // sunglasses
        g.setBrush(ink);
        g.drawRect(5, 7, 5, 4);
        g.drawRect(13, 7, 5, 4);
        g.drawLine(10, 8, 13, 8);
        g.setBrush(Qt::NoBrush);
        g.drawArc(7, 11, 9, 6, 200 * 16, 140 * 16);
        break;
    case 8:  // tears
        eyes(true, true);
        g.drawArc(7, 15, 9, 6, 20 * 16, 140 * 16);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(80, 150, 240));
        g.drawRect(7, 11, 2, 5);
        g.drawRect(14, 11, 2, 5);
        break;
    default:  // asleep
        eyes(false, false);
        g.drawLine(10, 16, 13, 16);
        g.setPen(QPen(QColor(60, 90, 200), 1));
        g.drawLine(17, 2, 21, 2);
        g.drawLine(21, 2, 17, 6);
        g.drawLine(17, 6, 21, 6);
        break;
    }
}

void WriteFaces(const QString& programFolder)
{
    for (int i = 0; i < kDefaultFaceCount; ++i) {
        QImage img = Canvas(24, 24, kTransparent);
        QPainter g(&img);
        DrawFace(g, i);
        g.end();
        WriteFileOrDie(programFolder + u'/' + QLatin1String(kDefaultFaces[i].file), EncodeGif(img));
    }
}

void SaveBmpOrDie(const QImage& img, const QString& file)
{
    QDir().mkpath(QFileInfo(file).path());
    if (!img.convertToFormat(QImage::Format_RGB888).save(file, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

void WriteEnvelopePicture(const QString& file)
{
    QImage img = Canvas(20, 20, qRgb(255, 255, 255));
    QPainter g(&img);
    g.setPen(QColor(40, 90, 170));
    g.setBrush(QColor(250, 230, 140));
    g.drawRect(2, 5, 15, 11);  // an envelope
    g.drawLine(2, 5, 10, 11);
    g.drawLine(17, 5, 10, 11);
    g.end();
    SaveBmpOrDie(img, file);
}


// A sheet of paper with grey text lines from firstLine down to its bottom.
void DrawSheet(QPainter& g, const QRect& sheet, int firstLine)
{
    g.setPen(QColor(120, 120, 120));
    g.setBrush(QColor(250, 250, 246));
    g.drawRect(sheet);
    g.setPen(QColor(150, 150, 150));
    for (int y = firstLine; y <= sheet.bottom() - 2; y += 2)
        g.drawLine(sheet.left() + 3, y, sheet.right() - 2, y);
}

// 资讯: a newspaper with a headline, a picture and text lines.
QImage NewsTabPicture()
{
    QImage img = Canvas(32, 32, qRgb(255, 255, 255));
    QPainter g(&img);
    DrawSheet(g, QRect(4, 4, 24, 25), 21);
    g.fillRect(7, 7, 18, 3, QColor(40, 90, 170));  // the headline
    g.fillRect(7, 12, 8, 7, QColor(230, 150, 60));  // the picture
    for (int y = 12; y <= 18; y += 2)
        g.drawLine(17, y, 24, y);
    g.end();
    return img;
}

// 提交: a sheet with an arrow going up out of it.
QImage PostTabPicture()
{
    QImage img = Canvas(32, 32, qRgb(255, 255, 255));
    QPainter g(&img);
    DrawSheet(g, QRect(6, 12, 20, 17), 20);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 150, 80));
    const QPointF arrow[] = {{16, 2}, {24, 10}, {19.5, 10}, {19.5, 17}, {12.5, 17}, {12.5, 10}, {8, 10}};
    g.drawPolygon(arrow, 7);
    g.end();
    return img;
}

// Notes of a notice sound: frequency in Hz and length in milliseconds.
struct Note {
    int hz;
    int ms;
};

// Mono 16-bit PCM at 22050 Hz; each note a triangle wave with a short attack
// and a linear fade, all in integers.
QByteArray SynthesiseWav(std::initializer_list<Note> notes)
{
    const int rate = 22050;
    QByteArray pcm;
    for (const Note& n : notes) {
        const int count = rate * n.ms / 1000;
        const int attack = rate / 200;
        const quint64 step = (quint64(n.hz) << 32) / rate;
        quint64 phase = 0;
        for (int i = 0; i < count; ++i) {
            const int p = int((phase >> 16) & 0xFFFF);
            const int tri = p < 32768 ? 2 * p - 32768 : 2 * (65535 - p) - 32768;
            const int env = i < attack ? 1000 * i / attack : 1000 * (count - i) / (count - attack);
            const int sample = tri * 9 / 20 * env / 1000;  // at most about 45% of full scale
            PutLe16(pcm, sample & 0xFFFF);
            phase += step;
        }
        for (int i = 0; i < rate / 50; ++i)  // 20 ms of silence between notes
            PutLe16(pcm, 0);
    }
    QByteArray wav("RIFF");
    PutLe32(wav, quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    PutLe32(wav, 16);
    PutLe16(wav, 1);  // PCM
    PutLe16(wav, 1);  // mono
    PutLe32(wav, rate);
    PutLe32(wav, rate * 2);
    PutLe16(wav, 2);
    PutLe16(wav, 16);
    wav.append("data");
    PutLe32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

void WriteSounds(const QString& folder)
{
    WriteFileOrDie(folder + QStringLiteral("/Online.wav"), SynthesiseWav({{660, 90}, {880, 140}}));
    WriteFileOrDie(folder + QStringLiteral("/Offline.wav"), SynthesiseWav({{880, 90}, {587, 160}}));
    WriteFileOrDie(folder + QStringLiteral("/Message.wav"), SynthesiseWav({{988, 70}, {988, 70}}));
    WriteFileOrDie(folder + QStringLiteral("/SystemMessage.wav"), SynthesiseWav({{523, 90}, {659, 90}, {784, 160}}));
    // A call's ring: two short double rings.
    WriteFileOrDie(folder + QStringLiteral("/call.wav"),
                   SynthesiseWav({{740, 120}, {587, 120}, {740, 120}, {587, 300}, {740, 120}, {587, 120}, {740, 120}, {587, 300}}));
    // The nudge: a low rattle.
    WriteFileOrDie(folder + QStringLiteral("/nudge.wav"),
                   SynthesiseWav({{196, 60}, {165, 60}, {196, 60}, {165, 60}, {196, 60}}));
}

// The chat window's fold picture (split.gif: the side panel shows, the
// arrow folds it away; split2.gif: folded, the arrow brings it back) and the
// room's microphone button (mai1.bmp: ask for the microphone; mai2.bmp: the
// request stands).
void WriteChatWindowPictures(const QString& imagesFolder)
{
    auto arrow = [](bool pointsRight) {
        QImage img(4, 8, QImage::Format_RGB32);
        img.fill(QColor(255, 255, 255));
        for (int y = 0; y < 8; ++y) {
            const int reach = y < 4 ? y + 1 : 8 - y;  // 1 2 3 4 4 3 2 1
            for (int x = 0; x < reach; ++x)
                img.setPixel(pointsRight ? x : 3 - x, y, qRgb(70, 110, 170));
        }
        return img;
    };
    WriteFileOrDie(imagesFolder + QStringLiteral("/split.gif"), EncodeGif(arrow(true)));
    WriteFileOrDie(imagesFolder + QStringLiteral("/split2.gif"), EncodeGif(arrow(false)));
    // Pixel-exact shapes only (no text, no smoothing): the same bytes on every machine.
    auto microphone = [&](const QString& name, const QColor& body, bool waves) {
        QImage img(40, 24, QImage::Format_RGB32);
        img.fill(QColor(236, 242, 250));
        QPainter g(&img);
        g.setPen(QColor(120, 140, 170));
        g.setBrush(Qt::NoBrush);
        g.drawRect(0, 0, 39, 23);
        g.setPen(body.darker(150));
        g.setBrush(body);
        g.drawRect(16, 3, 7, 11);
        g.setBrush(Qt::NoBrush);
        g.drawLine(13, 10, 13, 14);
        g.drawLine(26, 10, 26, 14);
        g.drawLine(13, 15, 26, 15);
        g.drawLine(19, 16, 19, 19);
        g.drawLine(15, 20, 24, 20);
        if (waves) {
            for (int i = 0; i < 2; ++i) {
                g.drawLine(29 + 3 * i, 6 - i, 29 + 3 * i, 14 + i);
                g.drawLine(10 - 3 * i, 6 - i, 10 - 3 * i, 14 + i);
            }
        }
        g.end();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "BMP");
        WriteFileOrDie(imagesFolder + u'/' + name, buffer.data());
    };
    microphone(QStringLiteral("mai1.bmp"), QColor(120, 140, 170), false);
    microphone(QStringLiteral("mai2.bmp"), QColor(220, 60, 50), true);
}

}  // namespace

void WriteTabPictures(const QString& folder)
{
    SaveBmpOrDie(NewsTabPicture(), folder + QStringLiteral("/tab-news.bmp"));
    SaveBmpOrDie(PostTabPicture(), folder + QStringLiteral("/tab-post.bmp"));
}

void WriteMedia(const QString& programFolder)
{
    WriteHeadImages(programFolder + QStringLiteral("/HeadImages"));
    WriteFaces(programFolder);
    WriteEnvelopePicture(programFolder + QStringLiteral("/Images/SysMsg/SimpleMessage.bmp"));
    WriteSounds(programFolder + QStringLiteral("/Sound"));
    WriteCallPictures(programFolder + QStringLiteral("/Images"));
    WriteChatWindowPictures(programFolder + QStringLiteral("/Images"));
    WriteScenes(programFolder + QStringLiteral("/Back"));
}
