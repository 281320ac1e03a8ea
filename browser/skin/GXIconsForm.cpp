#include "GXIconsForm.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A bar background: a soft vertical gradient of the base colour.
QImage Gradient(int w, int h, const QColor& top, const QColor& bottom)
{
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
}

// An image list of glyphs in three states (normal, hot, pressed) and as many
// sets as asked: each set draws the same glyph lighter when hot, darker when pressed.
QList<QImage> StateList(int sets, int height, const std::function<void(QPainter&, int set)>& glyph)
{
    QList<QImage> list;
    const QColor backs[] = {QColor(0xE8, 0xEE, 0xF6), QColor(0xC8, 0xDA, 0xF0), QColor(0x98, 0xB4, 0xDC)};
    for (int set = 0; set < sets; ++set)
        for (const QColor& back : backs) {
            QImage img(16, height, QImage::Format_RGB888);
            img.fill(back);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0x30, 0x48, 0x70), 1.5));
            glyph(p, set);
            list << img;
        }
    return list;
}

QImage Icon16(const std::function<void(QPainter&)>& draw)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

// Glyphs without a background, for images drawn over a bar: darker when hot,
// darker still when pressed; `count` sets of three.
QList<QImage> GlyphList(int count, const std::function<void(QPainter&, int set)>& glyph)
{
    QList<QImage> list;
    const QColor pens[] = {QColor(0x40, 0x58, 0x80), QColor(0x20, 0x38, 0x68), QColor(0x08, 0x18, 0x40)};
    for (int set = 0; set < count; ++set)
        for (const QColor& pen : pens) {
            QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(pen, 1.5));
            p.setBrush(Qt::NoBrush);
            glyph(p, set);
            list << img;
        }
    return list;
}

// The navigator's 32 x 32 buttons: a round face, lit when hot, sunk when
// pressed, grey when disabled; `states` of them per glyph.
QList<QImage> NavList(const std::vector<std::pair<int, std::function<void(QPainter&)>>>& glyphs)
{
    QList<QImage> list;
    const QColor faces[] = {QColor(0xF4, 0xF8, 0xFC), QColor(0xFF, 0xFF, 0xFF), QColor(0xC8, 0xD8, 0xEC),
                            QColor(0xE4, 0xE6, 0xE8)};
    const QColor rims[] = {QColor(0x78, 0x98, 0xC0), QColor(0x48, 0x78, 0xB8), QColor(0x30, 0x58, 0x98),
                           QColor(0xB0, 0xB4, 0xB8)};
    const QColor pens[] = {QColor(0x28, 0x50, 0x88), QColor(0x18, 0x48, 0x90), QColor(0x10, 0x30, 0x68),
                           QColor(0xA0, 0xA4, 0xA8)};
    for (const auto& [states, glyph] : glyphs)
        for (int state = 0; state < states; ++state) {
            QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QRadialGradient face(QPointF(16, 12), 16);
            face.setColorAt(0, Qt::white);
            face.setColorAt(1, faces[state]);
            p.setBrush(face);
            p.setPen(QPen(rims[state], 1.2));
            p.drawEllipse(QRectF(3.5, 3.5, 25, 25).translated(state == 2 ? 0.5 : 0, state == 2 ? 0.5 : 0));
            p.setPen(QPen(pens[state], 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            if (state == 2)
                p.translate(0.5, 0.5);
            glyph(p);
            list << img;
        }
    return list;
}

// A tab's face: its gradient inside a frame open at the bottom, where the
// current tab joins its page.
QImage TabFace(const QColor& top, const QColor& bottom, const QColor& frame)
{
    QImage img = Gradient(120, 24, top, bottom);
    QPainter p(&img);
    p.setPen(frame);
    p.drawLine(0, 0, 119, 0);
    p.drawLine(0, 0, 0, 23);
    p.drawLine(119, 0, 119, 23);
    return img;
}

// A whole picture of one colour with a lighter top edge: the window's own
// background areas, which take the messenger's colour with the bars.
QImage Panel(int w, int h, const QColor& base)
{
    QImage img = Gradient(w, h, base.lighter(106), base);
    QPainter p(&img);
    p.setPen(base.lighter(115));
    p.drawLine(0, 0, w - 1, 0);
    return img;
}

}  // namespace

const QStringList& TGXIconsForm::TintedPictures()
{
    // The bars, then the window's own background areas: the right edges of the
    // address and online panels, the left dock strip, the two bottom-bar panels,
    // the line above the bottom bar, the status panel and the head frame.
    static const QStringList names = {"ImgTabActive", "ImgTabNoActive", "ImgTabInHot",      "ImgTopBarBg",   "ImgNavbarBg",
                                      "ImgTabCBg",    "ImgTabCloseBarBg", "ImgMajorBottom", "imgLeftBarBg",
                                      "Image5",       "Image8",           "Image9",         "Image4",        "Image6",
                                      "Image10",      "Image7",           "Image11",        "imgHeadTop",    "imgHeadBottom"};
    return names;
}

const QStringList& TGXIconsForm::TintedImageLists()
{
    // The new-tab button's up, hot and down pictures take the colour with the window buttons.
    static const QStringList names = {"ImgMajor", "ImgListAddressBar", "btnAddNewBank"};
    return names;
}

TGXIconsForm::TGXIconsForm()
{
    const QColor light(0xDC, 0xE6, 0xF4), mid(0xB4, 0xC8, 0xE4), dark(0x78, 0x98, 0xC8);
    fPictures["ImgTabActive"] = TabFace(Qt::white, QColor(0xF6, 0xF8, 0xFB), dark);
    fPictures["ImgTabNoActive"] = TabFace(light, mid, dark);
    fPictures["ImgTabInHot"] = TabFace(QColor(0xF0, 0xF4, 0xFA), light, dark);
    fPictures["ImgTopBarBg"] = Gradient(64, 26, mid, dark);
    fPictures["ImgNavbarBg"] = Gradient(64, 42, light, mid);
    fPictures["ImgTabCBg"] = Gradient(64, 26, mid, light);
    fPictures["ImgTabCloseBarBg"] = Gradient(17, 17, Qt::white, light);  // sits on the current tab
    fPictures["ImgMajorBottom"] = Gradient(64, 2, dark, dark);
    fPictures["imgLeftBarBg"] = Gradient(64, 22, light, mid);
    for (const char* edge : {"Image5", "Image8", "Image9"})
        fPictures[edge] = Gradient(4, 42, mid, light);
    fPictures["Image4"] = Gradient(24, 64, light, mid);
    fPictures["Image6"] = Panel(64, 48, QColor(0xD4, 0xE0, 0xF0));
    fPictures["Image10"] = Panel(64, 48, QColor(0xCC, 0xDA, 0xEE));
    fPictures["Image7"] = Gradient(64, 1, dark, dark);
    fPictures["Image11"] = Panel(64, 20, QColor(0xF2, 0xF6, 0xFB));
    fPictures["imgHeadTop"] = Gradient(60, 12, mid, light);
    fPictures["imgHeadBottom"] = Gradient(60, 12, light, mid);
    // The head pictures are the user panel's; they keep their own colours.
    fPictures["imgHeadOnlineDefault"] = Gradient(40, 40, QColor(0xF0, 0xD8, 0xA0), QColor(0xD8, 0xA8, 0x60));
    fPictures["imgOffDefault"] = Gradient(40, 40, QColor(0xE0, 0xE0, 0xE0), QColor(0xA0, 0xA0, 0xA0));
    fPictures["imgHeadBorderDefaul"] = Gradient(44, 44, Qt::white, light);
    fPictures["imgHeadBorderHover"] = Gradient(44, 44, Qt::white, QColor(0xF8, 0xC8, 0x60));

    // Window buttons, three states each: minimise 0-2, close 3-5, maximise 6-8, restore 9-11.
    fLists["ImgMajor"] = StateList(4, 22, [](QPainter& p, int set) {
        if (set == 0) {
            p.drawLine(QPointF(4, 14), QPointF(12, 14));
        } else if (set == 1) {
            p.drawLine(QPointF(4, 7), QPointF(12, 15));
            p.drawLine(QPointF(12, 7), QPointF(4, 15));
        } else if (set == 2) {
            p.drawRect(QRectF(4, 6, 8, 8));
        } else {
            p.drawRect(QRectF(3, 8, 7, 7));
            p.drawPolyline(QPolygonF({QPointF(6, 8), QPointF(6, 5), QPointF(13, 5), QPointF(13, 12), QPointF(10, 12)}));
        }
    });
    fLists["ImgListAddressBar"] = StateList(1, 16, [](QPainter& p, int) { p.drawEllipse(QRectF(4, 4, 8, 8)); });
    // One image per search engine, in the menu's order.
    fLists["ImgLSearch"] = GlyphList(1, [](QPainter& p, int) {});
    for (int engine = 0; engine < 3; ++engine) {
        QImage& img = fLists["ImgLSearch"][engine];
        QPainter p(&img);
        p.setPen(QColor(0x20, 0x38, 0x68));
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QStringList{QStringLiteral("百"), QStringLiteral("G"), QStringLiteral("全")}[engine]);
    }
    fLists["imglComment"] = StateList(2, 16, [](QPainter& p, int) { p.drawRoundedRect(QRectF(2, 3, 12, 8), 2, 2); });
    fLists["ImgLSideBar"] = StateList(3, 16, [](QPainter& p, int set) {
        p.drawRect(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(set == 2 ? 10 : 6, 2), QPointF(set == 2 ? 10 : 6, 14));
    });
    fLists["imglShareURL"] = StateList(1, 16, [](QPainter& p, int) {
        QPainterPath arrow;
        arrow.moveTo(3, 12);
        arrow.quadTo(5, 5, 12, 5);
        p.drawPath(arrow);
        p.drawLine(QPointF(12, 5), QPointF(9, 2));
        p.drawLine(QPointF(12, 5), QPointF(9, 8));
    });
    fLists["imglRefreshComm"] = StateList(1, 16, [](QPainter& p, int) { p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 300 * 16); });
    fLists["imglRefreshOnline"] = fLists["imglRefreshComm"];
    // Drawn at a button's right edge: the arrow sits in the image's top-left corner.
    fLists["ImgLDownArrower"] = GlyphList(1, [](QPainter& p, int) {
        p.setBrush(p.pen().color());
        p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(6.5, 0.5), QPointF(3.5, 4)}));
    });
    fLists["ImgZoom"] = GlyphList(1, [](QPainter& p, int) {
        p.drawEllipse(QRectF(2, 2, 9, 9));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
    });
    // Side-bar switch left of the tabs: 0-2 by state, 3 and 4 the second button's.
    fLists["ImgTabSideBar"] = GlyphList(2, [](QPainter& p, int set) {
        p.drawRect(QRectF(2, 3, 12, 10));
        p.drawLine(QPointF(set == 0 ? 6 : 10, 3), QPointF(set == 0 ? 6 : 10, 13));
    });
    // The tab close boxes: the one on the current tab and the one held at the strip's right.
    const auto cross = [](QPainter& p, int) {
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    };
    fLists["ImgLTabContainer"] = StateList(1, 16, cross);
    fLists["ImgTabContainerHoldBar"] = StateList(1, 16, [](QPainter& p, int) {
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    });
    // The user button of the title row: a head and shoulders.
    fLists["imglUAndMe"] = StateList(1, 16, [](QPainter& p, int) {
        p.drawEllipse(QRectF(5.5, 2.5, 5, 5));
        p.drawArc(QRectF(3, 9, 10, 8), 0, 180 * 16);
    });
    // The vote bar: up (0-2) and down (3-5).
    fLists["ImgLDC"] = StateList(2, 16, [](QPainter& p, int set) {
        const qreal tip = set == 0 ? 3 : 13, base = set == 0 ? 9 : 7;
        p.drawPolyline(QPolygonF({QPointF(3, base), QPointF(8, tip), QPointF(13, base)}));
        p.drawLine(QPointF(8, tip), QPointF(8, set == 0 ? 13 : 3));
    });
    // The navigator: back 0-3 and forward 4-7 (normal, hot, pressed, disabled),
    // stop 8-10, refresh 11-13 and recently closed 14-16 (no disabled look).
    const auto arrow = [](bool left) {
        return [left](QPainter& p) {
            const qreal tip = left ? 9 : 23, tail = left ? 23 : 9, head = left ? 15 : 17;
            p.drawLine(QPointF(tail, 16), QPointF(tip, 16));
            p.drawPolyline(QPolygonF({QPointF(head, 10), QPointF(tip, 16), QPointF(head, 22)}));
        };
    };
    fLists["ImgLNavBar"] = NavList({{4, arrow(true)},
                                    {4, arrow(false)},
                                    {3,
                                     [](QPainter& p) {
                                         p.drawLine(QPointF(11, 11), QPointF(21, 21));
                                         p.drawLine(QPointF(21, 11), QPointF(11, 21));
                                     }},
                                    {3,
                                     [](QPainter& p) {
                                         p.drawArc(QRectF(9, 9, 14, 14), 60 * 16, 280 * 16);
                                         p.drawPolyline(QPolygonF({QPointF(19, 7), QPointF(20.5, 10.5), QPointF(17, 12)}));
                                     }},
                                    {3, [](QPainter& p) {  // an arrow turning back
                                         p.drawArc(QRectF(10, 10, 13, 12), 90 * 16, -240 * 16);
                                         p.drawPolyline(QPolygonF({QPointF(13, 7), QPointF(16.5, 10), QPointF(13, 13)}));
                                     }}});
    // The main-menu button: three lines and the word's space, 43 wide.
    const QColor menuPens[] = {QColor(0xF8, 0xFA, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xD0, 0xDC, 0xF0)};
    for (int state = 0; state < 3; ++state) {
        QImage img(43, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (state > 0) {  // hot and pressed light the button's face
            p.setBrush(QColor(255, 255, 255, state == 1 ? 70 : 40));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(0.5, 0.5, 42, 15), 3, 3);
        }
        p.setPen(QPen(menuPens[state], 1.6, Qt::SolidLine, Qt::RoundCap));
        for (qreal y : {4.5, 8.0, 11.5})
            p.drawLine(QPointF(4, y), QPointF(13, y));
        p.setBrush(menuPens[state]);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(17, 6.5), QPointF(23, 6.5), QPointF(20, 10)}));
        fLists["ImgpmMainNenu"] << img;
    }
    // The favourites star beside the address box and the quick-start rocket of the bottom bar.
    fLists["ImgAddToFav"] = GlyphList(1, [](QPainter& p, int) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 3.0 : 7.0, a = M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 - r * std::cos(a), 8.5 - r * std::sin(a));
        }
        p.setBrush(QColor(0xF8, 0xC8, 0x40));
        p.drawPolygon(star);
    });
    // The bottom bar's messenger button: a speech bubble.
    fLists["ImgBottomBar"] = GlyphList(1, [](QPainter& p, int) {
        p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xC0));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(4.5, 11.5), QPointF(3.5, 14.5), QPointF(7.5, 11.5)}));
    });
    fLists["ImgLQickStart"] = GlyphList(1, [](QPainter& p, int) {
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 1.5, 1.5);
        p.drawLine(QPointF(2.5, 6), QPointF(13.5, 6));
        p.drawPolyline(QPolygonF({QPointF(6, 8), QPointF(8, 10), QPointF(10, 8)}));
    });
    // Tab icons: 0 while loading, 1 a page without a site icon; the loading frames turn.
    fLists["ImgTabIcon"] = {Icon16([](QPainter& p) {
                                p.setPen(QPen(QColor(60, 110, 170), 2));
                                p.drawEllipse(QRectF(3, 3, 10, 10));
                            }),
                            Icon16([](QPainter& p) {
                                p.setPen(QColor(90, 90, 90));
                                p.setBrush(Qt::white);
                                p.drawRect(QRectF(3.5, 1.5, 9, 13));
                                p.setPen(QColor(150, 170, 200));
                                for (qreal y : {5.5, 8.5, 11.5})
                                    p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
                            })};
    for (int i = 0; i < 8; ++i)
        fLists["ImgTabTimerIcon"] << Icon16([i](QPainter& p) {
            p.setPen(QPen(QColor(60, 110, 170), 2));
            p.drawArc(QRectF(3, 3, 10, 10), -i * 45 * 16, 270 * 16);
        });
    fLists["btnAddNewBank"] = StateList(1, 16, [](QPainter& p, int) {
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    });
}

void TGXIconsForm::ApplyUIColor(TColor color)
{
    for (const QString& name : TintedPictures())
        if (fPictures.contains(name))
            TintImage(&fPictures[name], color);
    for (const QString& name : TintedImageLists())
        if (fLists.contains(name))
            TintImageList(fLists[name], color);
}

void TintImage(QImage* image, TColor color)
{
    if (!image || image->isNull())
        return;
    ColorizeImage(image, color);
}

void TintImageList(QList<QImage>& list, TColor color)
{
    for (QImage& image : list)
        TintImage(&image, color);
}

namespace ToolBarDrawing {

int StateIndex(bool pressed, bool hot)
{
    return pressed ? 2 : hot ? 1 : 0;
}

int HighStateIndex(bool pressed, bool hot)
{
    return 3 + StateIndex(pressed, hot);
}

int SideBarStateIndex(bool pressed, bool hot, bool docked)
{
    return 6 + StateIndex(pressed, hot) - (docked ? 3 : 0);
}

int NavBarIndex(int base, bool pressed, bool hot, bool disabled)
{
    return base + (disabled ? 3 : StateIndex(pressed, hot));
}

QPoint Centred(const QRect& r, int imageHeight)
{
    return QPoint(r.left() + (r.width() - 16) / 2, r.top() + (r.height() - imageHeight) / 2);
}

}  // namespace ToolBarDrawing
