// Draws the installation tree's skins, control pictures and language file, and
// writes the settings templates, head images, faces and sounds, into the folder
// given on the command line (the checked-in data/GXQM is its output).
// Every skin's key colour is magenta; no other pixel shares its lightness, so
// recolouring can never turn a frame pixel into the key colour.
#include "Generate.h"
#include "platform/AnsiText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <QPainter>
#include <cstdio>
#include <functional>

namespace {

const QColor kKey(255, 0, 255);

struct Palette {
    QColor caption, captionDark, edge, button, glyph;
};

bool SharesKeyLightness(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == kKey)
                continue;
            const int sum = qMax(c.red(), qMax(c.green(), c.blue())) + qMin(c.red(), qMin(c.green(), c.blue()));
            if (sum == 255)
                return true;
        }
    return false;
}

void Save(const QImage& img, const QString& path, bool keyed = true)
{
    if (keyed && SharesKeyLightness(img)) {
        std::fprintf(stderr, "%s: a pixel shares the key colour's lightness\n", qPrintable(path));
        std::exit(1);
    }
    QDir().mkpath(QFileInfo(path).path());
    if (!img.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QImage Blank(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

// Two halves side by side (left active, right inactive) or stacked.
void WriteFrame(const QString& dir, const Palette& p, bool main)
{
    const int L = 4, T = main ? 30 : 26, B = 4, H = T + 1 + B;
    const QColor inactive = p.caption.lighter(130);
    // Left and right: caption corner, one edge row, bottom corner; rounded outer corner.
    for (int side = 0; side < 2; ++side) {
        QImage img = Blank(2 * L, H, p.edge);
        for (int half = 0; half < 2; ++half) {
            QPainter g(&img);
            g.fillRect(half * L, 0, L, T, half ? inactive : p.caption);
            g.fillRect(half * L, T, L, 1, p.edge);
            g.fillRect(half * L, T + 1, L, B, p.edge);
            g.end();
            // Round the outer top corner.
            const int outer = side == 0 ? half * L : half * L + L - 1;
            const int inner = side == 0 ? outer + 1 : outer - 1;
            img.setPixelColor(outer, 0, kKey);
            img.setPixelColor(outer, 1, kKey);
            img.setPixelColor(inner, 0, kKey);
            img.setPixelColor(outer, H - 1, kKey);
        }
        Save(img, dir + (side == 0 ? "/Left.bmp" : "/Right.bmp"));
    }
    QImage caption = Blank(40, 2 * T, p.caption);
    {
        QPainter g(&caption);
        g.fillRect(0, T, 40, T, inactive);
        g.fillRect(0, 0, 40, 3, p.captionDark);
        g.fillRect(0, T, 40, 3, p.captionDark.lighter(120));
    }
    Save(caption, dir + "/Caption.bmp");
    QImage bottom = Blank(20, 2 * B, p.edge);
    {
        QPainter g(&bottom);
        g.fillRect(0, B, 20, B, p.edge.lighter(115));
    }
    Save(bottom, dir + "/Bottom.bmp");
    QImage icon = Blank(16, 16, kKey);
    {
        QPainter g(&icon);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(250, 200, 40));
        g.drawRect(2, 2, 12, 12);
        g.setBrush(QColor(30, 90, 200));
        g.drawRect(5, 5, 6, 6);
    }
    Save(icon, dir + "/Icon.bmp");
    // Buttons: six 16 x 16 frames: normal, pressed, hover (active), then inactive.
    const char* names[] = {"Min", "Max", "Restore", "Close"};
    for (int k = 0; k < 4; ++k) {
        QImage strip = Blank(96, 16, p.caption);
        QPainter g(&strip);
        for (int f = 0; f < 6; ++f) {
            const QColor face = f % 3 == 1 ? p.button.darker(130) : f % 3 == 2 ? p.button.lighter(125) : p.button;
            g.fillRect(f * 16 + 1, 1, 14, 14, f >= 3 ? face.lighter(115) : face);
            g.setPen(p.glyph);
            const int x = f * 16;
            switch (k) {
            case 0: g.drawLine(x + 4, 11, x + 11, 11); break;
            case 1: g.drawRect(x + 4, 4, 7, 7); break;
            case 2: g.drawRect(x + 4, 6, 5, 5); g.drawLine(x + 6, 4, x + 11, 4); break;
            default: g.drawLine(x + 4, 4, x + 11, 11); g.drawLine(x + 11, 4, x + 4, 11); break;
            }
        }
        g.end();
        Save(strip, dir + "/" + names[k] + ".bmp");
    }
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
        "<Skin>\r\n"
        "  <Images>\r\n"
        "    <BmpIcon>Icon.bmp</BmpIcon>\r\n    <BmpLeft>Left.bmp</BmpLeft>\r\n"
        "    <BmpCaption>Caption.bmp</BmpCaption>\r\n    <BmpRight>Right.bmp</BmpRight>\r\n"
        "    <BmpBottom>Bottom.bmp</BmpBottom>\r\n    <BmpMin>Min.bmp</BmpMin>\r\n"
        "    <BmpRestore>Restore.bmp</BmpRestore>\r\n    <BmpMax>Max.bmp</BmpMax>\r\n"
        "    <BmpClose>Close.bmp</BmpClose>\r\n"
        "  </Images>\r\n"
        "  <Colors>\r\n"
        "    <CaptionActiveColor>$FFFFFF</CaptionActiveColor>\r\n"
        "    <CaptionDeActiveColor>$E0E0E0</CaptionDeActiveColor>\r\n"
        "    <TextColor>0</TextColor>\r\n"
        "    <FormColor>$%1</FormColor>\r\n"
        "    <TransparentColor>$FF00FF</TransparentColor>\r\n"
        "  </Colors>\r\n"
        "  <Font>\r\n    <CaptionFont>宋体</CaptionFont>\r\n    <CaptionFontSize>9</CaptionFontSize>\r\n  </Font>\r\n"
        "  <Caption>\r\n"
        "    <ImageIconLeft>6</ImageIconLeft>\r\n    <ImageIconTop>%2</ImageIconTop>\r\n"
        "    <CaptionTextLeft>26</CaptionTextLeft>\r\n    <CaptionTop>0</CaptionTop>\r\n"
        "    <LeftCaptionWidth>0</LeftCaptionWidth>\r\n    <RightCaptionWidth>0</RightCaptionWidth>\r\n"
        "    <LeftBottomWidth>0</LeftBottomWidth>\r\n    <RightBottomWidth>0</RightBottomWidth>\r\n"
        "    <AllowChangeSkinColor Value=\"True\"/>\r\n    <AllowChangeFormColor Value=\"True\"/>\r\n"
        "    <AllowDeactivateSkin Value=\"True\"/>\r\n"
        "  </Caption>\r\n"
        "  <Buttons>\r\n"
        "    <CloseBtnTop>%3</CloseBtnTop>\r\n    <CloseBtnRight>6</CloseBtnRight>\r\n"
        "    <MaxAndRestoreBtnTop>%3</MaxAndRestoreBtnTop>\r\n    <MaxAndRestoreBtnRight>24</MaxAndRestoreBtnRight>\r\n"
        "    <MinBtnTop>%3</MinBtnTop>\r\n    <MinBtnRight>42</MinBtnRight>\r\n"
        "  </Buttons>\r\n"
        "</Skin>\r\n");
    const QColor form = p.edge.lighter(140);
    const QString formHex = QString::asprintf("%02X%02X%02X", form.blue(), form.green(), form.red());
    QFile f(dir + "/SkinConfig.XML");
    f.open(QIODevice::WriteOnly);
    f.write(ToAnsi(xml.arg(formHex).arg((T - 16) / 2).arg((T - 16) / 2)));
}

void WriteSlices(const QString& dir, const QString& name, int w, int h, const QColor& base)
{
    const char* states[] = {"Normal", "Hover", "Down", "Disabled", "Focused"};
    const QColor tints[] = {base, base.lighter(115), base.darker(120), QColor(200, 200, 200), base.lighter(105)};
    for (int s = 0; s < 5; ++s) {
        for (const char* part : {"Left", "Middle", "Right"}) {
            const int pw = QByteArray(part) == "Middle" ? 4 : w;
            QImage img = Blank(pw, h, tints[s]);
            QPainter g(&img);
            g.fillRect(0, 0, pw, 1, tints[s].darker(140));
            g.fillRect(0, h - 1, pw, 1, tints[s].darker(140));
            if (QByteArray(part) == "Left")
                g.fillRect(0, 0, 1, h, tints[s].darker(140));
            if (QByteArray(part) == "Right")
                g.fillRect(w - 1, 0, 1, h, tints[s].darker(140));
            g.end();
            Save(img, QStringLiteral("%1/%2%3%4.bmp").arg(dir, name, QLatin1String(part), QLatin1String(states[s])), false);
        }
    }
}

void WritePictures(const QString& dir)
{
    WriteSlices(dir, QStringLiteral("NavBar"), 3, 24, QColor(100, 150, 210));
    // Tabs: 32 x 40 with a 6-row overlap whose lower corners are transparent (top-left colour).
    for (const char* state : {"Normal", "Active"}) {
        QImage tab = Blank(32, 40, kKey);
        QPainter g(&tab);
        g.setPen(Qt::NoPen);
        g.setBrush(QByteArray(state) == "Active" ? QColor(250, 250, 250) : QColor(190, 210, 235));
        g.drawRect(2, 1, 29, 32);
        g.drawRect(8, 33, 17, 6);
        g.end();
        Save(tab, dir + "/Tab" + state + ".bmp");
    }
    Save(Blank(32, 8, QColor(170, 200, 230)), dir + "/TabBackground.bmp", false);
    for (const char* dirName : {"Up", "Down"}) {
        for (const char* state : {"Normal", "Hover", "Disabled"}) {
            const QColor c = QByteArray(state) == "Disabled" ? QColor(200, 200, 200)
                           : QByteArray(state) == "Hover"    ? QColor(80, 140, 220)
                                                             : QColor(60, 110, 190);
            QImage img = Blank(16, 16, QColor(230, 230, 230));
            QPainter g(&img);
            g.setPen(Qt::NoPen);
            g.setBrush(c);
            const bool up = QByteArray(dirName) == "Up";
            const QPoint tri[3] = {QPoint(3, up ? 11 : 5), QPoint(12, up ? 11 : 5), QPoint(8, up ? 5 : 11)};
            g.drawPolygon(tri, 3);
            g.end();
            Save(img, dir + "/Scroll" + dirName + state + ".bmp", false);
        }
    }
}

// The tray's frames while logging in: eight 16 x 16 frames side by side, a
// ring of dots whose bright dot goes round, on the key colour. Drawn without
// smoothing, so no pixel blends into the key colour.
void WriteLoginFrames(const QString& file)
{
    constexpr int kFrames = 8;
    QImage strip = Blank(16 * kFrames, 16, kKey);
    QPainter g(&strip);
    for (int f = 0; f < kFrames; ++f) {
        for (int d = 0; d < kFrames; ++d) {
            const double a = 2 * M_PI * d / kFrames - M_PI / 2;
            const int x = f * 16 + 7 + int(std::lround(5 * std::cos(a)));
            const int y = 7 + int(std::lround(5 * std::sin(a)));
            const int lag = (f - d + kFrames) % kFrames;  // 0: the bright dot
            g.fillRect(x - 1, y - 1, 3, 3, lag == 0 ? QColor(30, 90, 200) : lag < 3 ? QColor(100, 150, 220)
                                                                                     : QColor(170, 180, 200));
        }
    }
    g.end();
    Save(strip, file);
}

// The picture of the chat display's notices: a blue disc with an "i". Written
// as PNG data under the name the display asks for; browsers read pictures by
// their content.
void WriteNoticePicture(const QString& file)
{
    QImage img(14, 14, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 100, 200));
    g.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(6, 6, 2, 5));
    g.drawEllipse(QRectF(6, 3, 2, 2));
    g.end();
    QDir().mkpath(QFileInfo(file).path());
    if (!img.save(file, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

// The pictures of the chat display's file blocks: a page with a folded
// corner, the same page crossed out in red, and the waiting mark of a
// picture on its way. PNG data under the names the display asks for.
void WriteFilePictures(const QString& dir)
{
    auto draw = [&](const QString& name, int size, const std::function<void(QPainter&)>& paint) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        paint(g);
        g.end();
        if (!img.save(dir + "/" + name, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            std::exit(1);
        }
    };
    auto page = [](QPainter& g) {
        const QPointF outline[] = {{3, 1}, {10, 1}, {14, 5}, {14, 15}, {3, 15}};
        g.setPen(QPen(QColor(90, 90, 90), 1));
        g.setBrush(Qt::white);
        g.drawPolygon(outline, 5);
        g.drawLine(QPointF(10, 1), QPointF(10, 5));
        g.drawLine(QPointF(10, 5), QPointF(14, 5));
        g.setPen(QPen(QColor(60, 110, 200), 1));
        for (int y = 7; y <= 12; y += 2)
            g.drawLine(QPointF(5, y), QPointF(12, y));
    };
    draw("File.gif", 16, page);
    draw("FileClose.gif", 16, [&](QPainter& g) {
        page(g);
        g.setPen(QPen(QColor(200, 30, 30), 2));
        g.drawLine(QPointF(4, 6), QPointF(13, 15));
        g.drawLine(QPointF(13, 6), QPointF(4, 15));
    });
    draw("progress.gif", 32, [](QPainter& g) {
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265 / 4;
            g.setPen(Qt::NoPen);
            g.setBrush(QColor(80, 80, 80, 60 + i * 24));
            g.drawEllipse(QPointF(16 + 10 * std::cos(a), 16 + 10 * std::sin(a)), 2.5, 2.5);
        }
    });
}

// The pictures of the dialogs' contact trees: small flat symbols on white.
void WriteTreePictures(const QString& dir)
{
    auto symbol = [&](const QString& name, int w, int h, const std::function<void(QPainter&)>& draw) {
        QImage img = Blank(w, h, Qt::white);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        draw(g);
        g.end();
        Save(img, dir + "/" + name, false);
    };
    const QColor blue(60, 120, 200), green(60, 160, 90), orange(230, 150, 40);
    auto head = [&](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(blue);
        g.drawEllipse(QRectF(4.5, 1.5, 7, 7));
        g.drawRoundedRect(QRectF(2, 9, 12, 6), 3, 3);
    };
    symbol(QStringLiteral("Small/DefaultHeadImage_16.bmp"), 16, 16, head);
    // The larger default heads of the toasts (60) and the hover card (100).
    for (const int size : {60, 100})
        symbol(QStringLiteral("Small/DefaultHeadImage_%1.bmp").arg(size), size, size, [&](QPainter& g) {
            g.scale(size / 16.0, size / 16.0);
            head(g);
        });
    symbol(QStringLiteral("Small/Leave.bmp"), 8, 8, [&](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(orange);
        g.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    });
    symbol(QStringLiteral("Small/Team.bmp"), 16, 16, [&](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(green);
        g.drawEllipse(QRectF(1, 2, 6, 6));
        g.drawEllipse(QRectF(9, 2, 6, 6));
        g.drawRoundedRect(QRectF(0, 9, 16, 6), 3, 3);
    });
    // The tray's pictures of a waiting conversation: team, system message, someone
    // without a head image. PNG data under the icon names (readers go by content;
    // the icon writer leaves mask padding unset, so its files differ run to run).
    auto icon = [&](const QString& name, const std::function<void(QPainter&)>& draw) {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        draw(g);
        g.end();
        const QString file = dir + "/" + name;
        QDir().mkpath(QFileInfo(file).path());
        if (!img.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            std::exit(1);
        }
    };
    icon(QStringLiteral("Small/Team.ico"), [&](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(green);
        g.drawEllipse(QRectF(1, 2, 6, 6));
        g.drawEllipse(QRectF(9, 2, 6, 6));
        g.drawRoundedRect(QRectF(0, 9, 16, 6), 3, 3);
    });
    icon(QStringLiteral("Small/SystemMessage.ico"), [&](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(orange);
        g.drawEllipse(QRectF(1, 1, 14, 14));
        g.setPen(QPen(Qt::white, 2));
        g.drawLine(QPointF(8, 4), QPointF(8, 9));
        g.drawPoint(QPointF(8, 12));
    });
    icon(QStringLiteral("Small/DefaultIcon.ico"), head);
    for (const bool open : {true, false})
        symbol(open ? QStringLiteral("OpenFolder.bmp") : QStringLiteral("CloseFolder.bmp"), 16, 16, [&](QPainter& g) {
            g.setPen(QColor(170, 120, 30));
            g.setBrush(QColor(240, 200, 90));
            g.drawRect(QRectF(1.5, 4.5, 13, 9));
            if (open)
                g.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        });
    symbol(QStringLiteral("SysMsg/SystemMessage.bmp"), 16, 16, [&](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(orange);
        g.drawEllipse(QRectF(1, 1, 14, 14));
        g.setPen(QPen(Qt::white, 2));
        g.drawLine(QPointF(8, 4), QPointF(8, 9));
        g.drawPoint(QPointF(8, 12));
    });
    symbol(QStringLiteral("Search.bmp"), 16, 16, [&](QPainter& g) {
        g.setPen(QPen(blue, 2));
        g.drawEllipse(QRectF(2, 2, 8, 8));
        g.drawLine(QPointF(9, 9), QPointF(14, 14));
    });
}

// The contact views' pictures: scroll-bar parts, the selected-row
// background, the middle default head, the busy mark, the branch buttons and
// the small icons.
void WriteContactViewPictures(const QString& dir)
{
    auto draw = [](int w, int h, const QColor& back, const std::function<void(QPainter&)>& paint) {
        QImage img = Blank(w, h, back);
        QPainter g(&img);
        g.setRenderHint(QPainter::Antialiasing);
        paint(g);
        g.end();
        return img;
    };
    const QColor blue(60, 120, 200), red(210, 60, 50), grey(150, 150, 150);
    // Three looks per part: normal, hover, pressed.
    const QColor track[3] = {QColor(214, 226, 242), QColor(190, 210, 236), QColor(160, 188, 226)};
    const char* const states[3] = {"", "Hover", "Down"};
    for (int s = 0; s < 3; ++s) {
        const QString suffix = QString::fromLatin1(states[s]) + ".bmp";
        for (const bool top : {true, false})
            Save(draw(12, 12, track[s], [&](QPainter& g) {
                     g.setPen(Qt::NoPen);
                     g.setBrush(blue.darker(100 + 20 * s));
                     const QPolygonF up({QPointF(6, 3), QPointF(10, 8), QPointF(2, 8)});
                     const QPolygonF down({QPointF(6, 9), QPointF(10, 4), QPointF(2, 4)});
                     g.drawPolygon(top ? up : down);
                 }),
                 dir + "/VScrollBar/ScrollBar" + (top ? "TopButton" : "BottomButton") + suffix, false);
        for (const char* part : {"Top", "Middle", "Bottom"})
            Save(Blank(12, 4, track[s].darker(115)), dir + "/VScrollBar/ScrollBarTrackButton" + part + suffix, false);
    }
    Save(Blank(12, 12, QColor(240, 244, 250)), dir + "/VScrollBar/ScrollBackground.bmp", false);
    Save(Blank(16, 16, QColor(254, 233, 206)), dir + "/Small/ItemBack.bmp", false);
    Save(draw(24, 24, Qt::white, [&](QPainter& g) {
             g.scale(1.5, 1.5);
             g.setPen(Qt::NoPen);
             g.setBrush(blue);
             g.drawEllipse(QRectF(4.5, 1.5, 7, 7));
             g.drawRoundedRect(QRectF(2, 9, 12, 6), 3, 3);
         }),
         dir + "/Small/DefaultHeadImage_24.bmp", false);
    Save(draw(8, 8, Qt::white, [&](QPainter& g) {
             g.setPen(Qt::NoPen);
             g.setBrush(red);
             g.drawEllipse(QRectF(0.5, 0.5, 7, 7));
         }),
         dir + "/Small/Busy.bmp", false);
    for (const bool opened : {true, false})
        Save(draw(9, 9, Qt::white, [&](QPainter& g) {
                 g.setPen(grey);
                 g.drawRect(QRectF(0.5, 0.5, 8, 8));
                 g.drawLine(QPointF(2, 4.5), QPointF(7, 4.5));
                 if (!opened)
                     g.drawLine(QPointF(4.5, 2), QPointF(4.5, 7));
             }),
             dir + (opened ? "/OpenedButton.bmp" : "/ClosedButton.bmp"), false);
    // Icons: a coloured disc with a white mark.
    const std::pair<const char*, QColor> icons[] = {{"TeamManeger", QColor(230, 150, 40)}, {"Telephone", blue},
                                                    {"MobilePhone", blue}, {"Camera", QColor(60, 160, 90)},
                                                    {"Email", QColor(120, 90, 200)}, {"SMS", QColor(60, 160, 90)}};
    for (const auto& [name, colour] : icons) {
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter g(&icon);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(colour);
        g.drawEllipse(QRectF(1, 1, 14, 14));
        // A white mark, no text: the picture must not depend on the fonts.
        g.setBrush(Qt::white);
        g.drawRect(QRectF(5, 5, 6, 6));
        g.end();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "ICO");
        QByteArray bytes = buffer.data();
        // The writer leaves the padding of the mask rows (the last 16 rows of
        // 4 bytes, 2 used) unset: clear it so that every run writes the same file.
        if (bytes.size() == 6 + 16 + 40 + 16 * 16 * 4 + 16 * 4)
            for (int row = 0; row < 16; ++row)
                bytes[bytes.size() - 64 + row * 4 + 2] = bytes[bytes.size() - 64 + row * 4 + 3] = 0;
        QFile file(dir + "/Small/" + name + ".ico");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s.ico\n", name);
            std::exit(1);
        }
    }
}

void WriteLanguage(const QString& file)
{
    const QString text = QStringLiteral(
        "[Font]\r\nCharset=134\r\nName=宋体\r\nSize=9\r\n\r\n"
        "[QuorvixClient]\r\nStateValues=离线,在线,离开,隐身\r\nSexValues=男,女,保密\r\n\r\n"
        "[QuorvixUserCard]\r\nTrueName=姓名\r\nBranch=部门\r\nDuty=职务\r\nCompany=公司名称\r\n"
        "Tel=电话\r\nMobile=手机\r\nEmail=信箱\r\n\r\n"
        "[TMainForm]\r\nLVSystemMessage=系统消息\r\nLVMyContacters=我的联系人\r\nLVFriends=我的好友\r\n"
        "LVStrangers=陌生人\r\nLVBlacklists=黑名单\r\nLVLatests=最近联系人\r\nLVTeams=群组\r\nLVSearch=查找\r\n"
        "LoginAsStr=以 %s 登录\r\nMainMenu.File=文件(&F)\r\nMainMenu.SignOut=注销(&L)\r\n"
        "MainMenu.MyStatus=我的状态(&M)\r\nMainMenu.Connection=连接设置(&S)\r\nMainMenu.Personal=个人设置(&P)\r\n"
        "MainMenu.Edit=视图(&V)\r\nMainMenu.Tools=工具(&T)\r\nMainMenu.Help=帮助(&H)\r\n"
        "lblLoginName.Caption=帐号:\r\nlblPassword.Caption=密码:\r\nspbSavePassword.Caption=记住密码\r\n"
        "spbAutoLogin.Caption=自动登录\r\nbtLogin.Caption=登录\r\nbtnCancleLogin.Caption=取消\r\n");
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(ToAnsi(text));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <GXQM folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const Palette blue{QColor(50, 110, 190), QColor(30, 80, 150), QColor(70, 120, 180), QColor(90, 140, 210), Qt::white};
    const Palette green{QColor(40, 140, 90), QColor(20, 100, 60), QColor(60, 130, 90), QColor(80, 170, 120), Qt::white};
    WriteFrame(root + "/Skins/qx", blue, false);
    WriteFrame(root + "/Skins/qxMainForm", blue, true);
    WriteFrame(root + "/Skins/green", green, false);
    WriteFrame(root + "/Skins/greenMainForm", green, true);
    WritePictures(root + "/Images");
    WriteControlPictures(root + "/Images");
    WriteNoticePicture(root + "/Images/Info.gif");
    WriteLoginFrames(root + "/Images/Logining.bmp");
    WriteFilePictures(root + "/Images");
    WriteTreePictures(root + "/Images");
    WriteContactViewPictures(root + "/Images");
    WriteLanguage(root + QStringLiteral("/Languages/简体中文.ini"));
    WriteTemplates(root);
    WriteMedia(root);
    WriteTabPictures(root + QStringLiteral("/../standin"));
    return 0;
}
