#include "GXIconsForm.h"

#include <QPainter>
#include <functional>
#include <QPainterPath>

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

}  // namespace

const QStringList& TGXIconsForm::TintedPictures()
{
    static const QStringList names = {"ImgTabActive", "ImgTabNoActive", "ImgTabInHot",      "ImgTopBarBg",   "ImgNavbarBg",
                                      "ImgTabCBg",    "ImgTabCloseBarBg", "ImgMajorBottom", "imgLeftBarBg"};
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
    fPictures["ImgTabActive"] = Gradient(120, 24, Qt::white, light);
    fPictures["ImgTabNoActive"] = Gradient(120, 24, light, mid);
    fPictures["ImgTabInHot"] = Gradient(120, 24, QColor(0xF0, 0xF4, 0xFA), mid);
    fPictures["ImgTopBarBg"] = Gradient(64, 26, mid, dark);
    fPictures["ImgNavbarBg"] = Gradient(64, 42, light, mid);
    fPictures["ImgTabCBg"] = Gradient(64, 26, mid, light);
    fPictures["ImgTabCloseBarBg"] = Gradient(17, 17, Qt::white, light);  // sits on the current tab
    fPictures["ImgMajorBottom"] = Gradient(64, 2, dark, dark);
    fPictures["imgLeftBarBg"] = Gradient(64, 22, light, mid);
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

QPoint Centred(const QRect& r, int imageHeight)
{
    return QPoint(r.left() + (r.width() - 16) / 2, r.top() + (r.height() - imageHeight) / 2);
}

}  // namespace ToolBarDrawing
