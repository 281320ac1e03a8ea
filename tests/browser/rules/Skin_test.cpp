/*
 * Tests for skin drawing: how a UI colour tints exactly the listed pictures and image lists, which
 * image index each button state picks, and how TSkinPainter paints window and tool buttons from
 * those indices. They also check the pixel rules LayoutRules applies to edge zones, drags and the
 * status panel. Painting tests draw onto a black canvas and compare the region where the image
 * should land with the image taken straight from TGXIconsForm.
 */
#include "browser/main/LayoutRules.h"
#include "browser/skin/GXIconsForm.h"
#include "browser/skin/SkinPainter.h"

#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

#include <tuple>

TEST(BrowserSkin, AColourRecoloursExactlyTheListedPictures)
{
    TGXIconsForm icons;
    // An untouched form is the reference for how each picture looked before tinting.
    const TGXIconsForm before;
    icons.ApplyUIColor(RGBColor(0x20, 0xA0, 0x40));
    for (const QString& name : icons.PictureNames()) {
        const bool listed = TGXIconsForm::TintedPictures().contains(name);
        // A picture changes if and only if it is listed, and the same holds for image lists below.
        EXPECT_EQ(icons.Picture(name) != before.Picture(name), listed) << name.toStdString();
    }
    for (const QString& name : icons.ImageListNames()) {
        const bool listed = TGXIconsForm::TintedImageLists().contains(name);
        EXPECT_EQ(icons.ImageList(name) != before.ImageList(name), listed) << name.toStdString();
    }
    // Every listed picture exists, so none is skipped by accident.
    for (const QString& name : TGXIconsForm::TintedPictures())
        EXPECT_FALSE(icons.Picture(name).isNull()) << name.toStdString();
    // The tint keeps lightness and takes the hue: green dominates afterwards.
    const QColor c = icons.Picture("ImgNavbarBg").pixelColor(10, 20);
    EXPECT_GT(c.green(), c.red());
    EXPECT_GT(c.green(), c.blue());
}

TEST(BrowserSkin, TintLeavesEmptyPicturesAloneAndAcceptsSystemColours)
{
    QImage empty;
    // A null image stays null, and a null pointer must be accepted.
    TintImage(&empty, RGBColor(255, 0, 0));
    EXPECT_TRUE(empty.isNull());
    TintImage(nullptr, RGBColor(255, 0, 0));
    QImage grey(4, 4, QImage::Format_RGB888);
    grey.fill(QColor(128, 128, 128));
    TintImage(&grey, SystemColor(COLOR_BTNFACE));  // a system colour constant
    // Tinting keeps the image size.
    EXPECT_EQ(grey.size(), QSize(4, 4));
    QList<QImage> list{grey, QImage()};
    TintImageList(list, RGBColor(0, 0, 255));
    // TintImageList skips the null entry and tints the other one towards blue.
    EXPECT_TRUE(list[1].isNull());
    EXPECT_GT(list[0].pixelColor(1, 1).blue(), list[0].pixelColor(1, 1).red());
}

TEST(BrowserSkin, ButtonStatesPickTheirImage)
{
    using namespace ToolBarDrawing;
    using B = TSkinPainter::TWindowButton;
    // The usual index is 0 for plain, 1 for hot and 2 for pressed. The high set adds 3, the docked
    // side bar uses the high set, and the floating side bar adds 6.
    struct {
        bool pressed, hot;
        int usual, high, sideDocked, sideFloating;
    } const rows[] = {
        {false, false, 0, 3, 3, 6},
        {false, true, 1, 4, 4, 7},
        {true, false, 2, 5, 5, 8},
        {true, true, 2, 5, 5, 8},  // hot and pressed draws pressed
    };
    for (const auto& r : rows) {
        EXPECT_EQ(StateIndex(r.pressed, r.hot), r.usual);
        EXPECT_EQ(HighStateIndex(r.pressed, r.hot), r.high);
        EXPECT_EQ(SideBarStateIndex(r.pressed, r.hot, true), r.sideDocked);
        EXPECT_EQ(SideBarStateIndex(r.pressed, r.hot, false), r.sideFloating);
        // Minimise uses the usual set and Close the high set. MaximiseRestore starts at 6, or at 9
        // with its flag set.
        EXPECT_EQ(TSkinPainter::WindowButtonImage(B::Minimise, false, r.pressed, r.hot), r.usual);
        EXPECT_EQ(TSkinPainter::WindowButtonImage(B::Close, false, r.pressed, r.hot), r.high);
        EXPECT_EQ(TSkinPainter::WindowButtonImage(B::MaximiseRestore, false, r.pressed, r.hot), 6 + r.usual);
        EXPECT_EQ(TSkinPainter::WindowButtonImage(B::MaximiseRestore, true, r.pressed, r.hot), 9 + r.usual);
    }
    // Centring a 16-pixel square in QRect(10, 20, 25, 21) gives x = 10 + (25 − 16) / 2 = 14 and y
    // = 20 + (21 − 16) / 2 = 22.
    EXPECT_EQ(Centred(QRect(10, 20, 25, 21)), QPoint(14, 22));
    // (15 − 16) / 2 is 0 in integer division, not −1.
    EXPECT_EQ(Centred(QRect(0, 0, 15, 15)), QPoint(0, 0));  // division toward zero
}

TEST(BrowserSkin, WindowButtonDrawsThePressedImageWhenHotAndPressed)
{
    TGXIconsForm icons;
    TSkinPainter painter(&icons, nullptr);
    auto render = [&](bool pressed, bool hot) {
        QImage canvas(16, 30, QImage::Format_RGB888);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        painter.PaintWindowButton(p, canvas.rect(), TSkinPainter::TWindowButton::Close, false, pressed, hot);
        return canvas;
    };
    // y = (30 - 22) / 2 - 2 = 2
    const QImage pressedImage = icons.ListImage("ImgMajor", 5).convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(render(true, true).copy(0, 2, 16, 22), pressedImage);
    EXPECT_EQ(render(true, false).copy(0, 2, 16, 22), pressedImage);
    // Hot without a press picks image 4, so the region differs.
    EXPECT_NE(render(false, true).copy(0, 2, 16, 22), pressedImage);
}

TEST(BrowserSkin, ToolButtonDrawsItsStateImageOverItsBarPicture)
{
    TGXIconsForm icons;
    TSkinPainter painter(&icons, nullptr);
    QToolButton button;
    button.resize(28, 26);
    // The art names the bar picture and then one layer: the image list, the function that turns
    // the state into an index, and the function that places the image.
    const TSkinPainter::TButtonArt art{
        "ImgNavbarBg", {{"btnAddNewBank", ToolBarDrawing::StateIndex, [](const QRect& r) { return ToolBarDrawing::Centred(r); }}}, -1};
    auto render = [&](bool pressed, bool hot) {
        QImage canvas(28, 26, QImage::Format_RGB888);
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        painter.PaintButton(p, &button, art, pressed, hot);
        return canvas;
    };
    const struct {
        bool pressed, hot;
        int image;
    } rows[] = {{false, false, 0}, {false, true, 1}, {true, false, 2}, {true, true, 2}};
    for (const auto& r : rows) {
        const QImage seen = render(r.pressed, r.hot);
        // Centred: x = (28 - 16) / 2 = 6, y = (26 - 16) / 2 = 5.
        EXPECT_EQ(seen.copy(6, 5, 16, 16), icons.ListImage("btnAddNewBank", r.image).convertToFormat(QImage::Format_RGB888))
            << r.pressed << r.hot;
        // The bar's picture shows around the image, not the black canvas.
        EXPECT_NE(seen.pixelColor(1, 1), QColor(Qt::black));
    }
}

TEST(BrowserLayout, MouseZonesAndPlacesFollowTheirBounds)
{
    // The right-edge zone of a 196 x 300 bar with a 10-pixel margin.
    const QSize bar(196, 300);
    // Inside the zone x is at least 196 − 10 = 186, and y lies strictly between the 10-pixel
    // margins, from 11 to 289.
    const std::tuple<QPoint, bool> zone[] = {
        {{186, 150}, true}, {{185, 150}, false}, {{195, 11}, true}, {{195, 10}, false}, {{195, 289}, true},
        {{195, 290}, false},
    };
    for (const auto& [pos, in] : zone)
        EXPECT_EQ(LayoutRules::InRightEdgeZone(bar, pos, 10), in) << pos.x() << "," << pos.y();
    // The raised edge: from 4 left to 6 right of the edge.
    for (const auto& [x, near] : {std::pair{195, false}, {196, true}, {206, true}, {207, false}})
        EXPECT_EQ(LayoutRules::NearRightEdge(x, 200), near) << x;
    // A drag never goes below the splitter's minimum nor past the room.
    EXPECT_EQ(LayoutRules::DraggedWidth(196, 60, 800), 256);
    EXPECT_EQ(LayoutRules::DraggedWidth(196, -400, 800), 15);
    EXPECT_EQ(LayoutRules::DraggedWidth(196, 900, 800), 800);

    // The status panel: right of a shown strip, else 10; its right place keeps 8 clear.
    EXPECT_EQ(LayoutRules::StatusPanelLeft(true, 8), 10);
    // A strip of 20 gives 22, two pixels to its right, while a strip of 8 gives 10.
    EXPECT_EQ(LayoutRules::StatusPanelLeft(true, 20), 22);
    EXPECT_EQ(LayoutRules::StatusPanelLeft(false, 20), 10);
    // 1000 − 300 − 8 = 692.
    EXPECT_EQ(LayoutRules::StatusPanelRight(1000, 300), 692);
    const QRect left(10, 500, 300, 16);
    // For QRect(10, 500, 300, 16), right() is 309 and bottom() is 515. The left column 10 and the
    // top row 500 count as outside, while 309 and 515 count as inside.
    for (const auto& [pos, over] : {std::pair{QPoint(11, 501), true}, {QPoint(10, 505), false}, {QPoint(309, 515), true},
                                    {QPoint(310, 505), false}, {QPoint(100, 516), false}, {QPoint(100, 500), false}})
        EXPECT_EQ(LayoutRules::OverStatusLeft(pos, left), over) << pos.x() << "," << pos.y();

    // Only a left-button press moves the bar, and not when the second flag is set.
    EXPECT_TRUE(LayoutRules::BottomBarPressMoves(Qt::LeftButton, false));
    EXPECT_FALSE(LayoutRules::BottomBarPressMoves(Qt::LeftButton, true));
    EXPECT_FALSE(LayoutRules::BottomBarPressMoves(Qt::RightButton, false));
}
