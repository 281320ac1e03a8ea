/*
 * Checks the contact list's row layout, its hit testing and pressed drawing, the picture scroll
 * bar's visibility, geometry and recolouring, and each layout's rendered row. Most tests build a
 * Fixture, a shown 300-pixel-wide list view holding one contact with every icon flag set. They
 * then drive its list box with synthetic mouse events from ContactTestSupport and check layout
 * rectangles, the callbacks fired and grabbed pixels. The scroll bar tests give the view solid
 * pictures through SetBarPictures, so every size is known in advance. One test calls
 * ComputeScrollBarGeometry directly on metrics set by hand.
 */
#include "ContactTestSupport.h"
#include "support/TestSupport.h"
#include "ui/contacts/ListBoxScrollBar.h"
#include "ui/contacts/NoScrollListBox.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "platform/graphics/BitmapHelpers.h"
#include "platform/graphics/ColorizedPictures.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace contacttest;

namespace {

// A list view with the pinned font, 300 by 200 and shown, holding the single contact "alice" in
// the given layout and login state; being the only row it sits at the top, so its layout
// rectangles are in list-box coordinates.
struct Fixture {
    TQuorvixContacterListView view;
    TQuorvixContacterListItem* item = nullptr;
    explicit Fixture(TQuorvixContacterListItemStyle style, TQuorvixLoginState state = stOnline)
    {
        view.setFont(PinnedFont());
        view.resize(300, 200);
        view.SetStyle(style);
        view.show();
        // Add gives the row's index, which GetObject turns into the item kept for the tests.
        item = view.Items().GetObject(view.Items().Add("alice"));
        item->SetDisplayName(QString::fromUtf8("爱丽丝"));
        item->SetWatchword("hello there");
        item->LeaveMessage = QString::fromUtf8("开会");
        // Every contact flag is set so each icon area can appear; tests switch single buttons off
        // through the view instead.
        item->HasCamera = item->HasTelephone = item->HasMobilePhone = item->HasEmail = item->HasSMS = true;
        // The state is set last; it defaults to online, and a hidden state is used further down to
        // drop the camera.
        item->SetLoginState(state);
    }
};

}  // namespace

// Where the layouts put each icon's hot area, and which event a click there gives.
TEST(ContactRowHitTest, EveryHotAreaOfEveryLayoutGivesItsEvent)
{
    // One expected hot area: the layout, an index into Layout().Areas, the rectangle there and the
    // event a click at its centre should give. The rectangles show the spacing: in the big layout
    // icons step 24 pixels rightwards from x 62, so the camera, four steps on, is at 62 + 4 * 24 =
    // 158; in the middle layout they step 24 leftwards from 274.
    struct Case { TQuorvixContacterListItemStyle style; TContactArea area; QRect expected; int event; };
    // Row of 300 pixels at the top; R = 300. Event: the icon type, or -1 for a plain click.
    const Case cases[] = {
        {lsBigHeadImage, caHeadImage, QRect(3, 4, 52, 52), ltHeadImage},
        {lsBigHeadImage, caSMS, QRect(62, 37, 20, 20), ltSMS},
        {lsBigHeadImage, caCamera, QRect(62 + 4 * 24, 37, 20, 20), ltCamera},
        {lsMiddleHeadImage, caHeadImage, QRect(3, 4, 28, 28), ltHeadImage},
        {lsMiddleHeadImage, caCamera, QRect(274, 7, 20, 20), ltCamera},
        {lsMiddleHeadImage, caTelephone, QRect(250, 7, 20, 20), ltTel},
        {lsMiddleHeadImage, caMobilePhone, QRect(226, 7, 20, 20), ltMobile},
        {lsMiddleHeadImage, caEmail, QRect(202, 7, 20, 20), ltEmail},
        {lsSmallHeadImage, caHeadImage, QRect(3, 4, 20, 20), ltHeadImage},
        {lsSmallHeadImage, caSMS, QRect(178, 4, 20, 20), ltSMS},
    };
    // A fresh fixture per case keeps the callbacks and hot state of the previous click out of the
    // next one.
    for (const Case& c : cases) {
        Fixture f(c.style);
        const TContactRowLayout lay = f.item->Layout();
        EXPECT_EQ(lay.Areas[c.area], c.expected) << "style " << c.style << " area " << c.area;
        // -2 is a value neither callback sets, so a click that fires nothing fails instead of
        // passing as some event.
        int got = -2;
        // Besides recording the icon type, the callback checks that it reports this view and the
        // fixture's item.
        f.view.OnItemIconButtonClick = [&](TQuorvixContacterListView* sender, TQuorvixContacterListItem* item,
                                           TQuorvixContacterListItemIconButtonType t) {
            EXPECT_EQ(sender, &f.view);
            EXPECT_EQ(item, f.item);
            got = t;
        };
        f.view.OnItemClick = [&](TQuorvixContacterListItem*) { got = -1; };
        // Click moves to the centre before pressing and releasing there, as a real pointer would.
        Click(f.view.ListBox(), c.expected.center());
        EXPECT_EQ(got, c.event) << "style " << c.style << " area " << c.area;
    }
}

TEST(ContactRowHitTest, CaptionEntersAndClicksPlainlyAndHiddenButtonsNeverGetHot)
{
    Fixture f(lsMiddleHeadImage);
    int entered = 0, left = 0, clicks = 0;
    f.view.OnItemMouseEnter = [&](TQuorvixContacterListItem*) { ++entered; };
    f.view.OnItemMouseLeave = [&](TQuorvixContacterListItem*) { ++left; };
    f.view.OnItemClick = [&](TQuorvixContacterListItem*) { ++clicks; };
    const TContactRowLayout lay = f.item->Layout();
    // In the middle layout the caption starts at x 35, past the 28-pixel head image at x 3 and a
    // gap of 4; its right bound, 300 - 3 - 24 * 5 - 4 = 173, leaves room for five 24-pixel icon
    // slots.
    EXPECT_EQ(lay.CaptionRect, EdgeRect(35, 0, 300 - 3 - 24 * 5 - 4, 35));
    // A click inside the caption counts as one entry and one plain click, and leaves the caption
    // as the hot area.
    Click(f.view.ListBox(), QPoint(40, 15));
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.item->HotArea, TContactHotArea::Caption);
    // y 150 lies past the only row, so the pointer leaves the item once.
    Mouse(f.view.ListBox(), QEvent::MouseMove, QPoint(40, 150));  // below the last row
    EXPECT_EQ(left, 1);

    // Small layout without the telephone button: no icon, no room kept, never hot.
    Fixture s(lsSmallHeadImage);
    // With the telephone button off, the small layout keeps no room for it: its area is empty and
    // the mobile area starts at 300 - 48 - 2 = 250.
    s.view.ShowTelButton = false;
    const TContactRowLayout small = s.item->Layout();
    EXPECT_TRUE(small.Areas[caTelephone].isEmpty());
    EXPECT_EQ(small.Areas[caMobilePhone].left(), 300 - 48 - 2);
    // Big layout still draws it, but its area is never hot.
    Fixture b(lsBigHeadImage);
    // The big layout still reports the telephone icon as drawn while giving it an empty area, so
    // it can never turn hot.
    b.view.ShowTelButton = false;
    EXPECT_TRUE(b.item->Layout().IconDrawn[caTelephone]);
    EXPECT_TRUE(b.item->Layout().Areas[caTelephone].isEmpty());

    // A hidden contact's camera is neither drawn nor hot.
    Fixture h(lsMiddleHeadImage, stHidden);
    EXPECT_TRUE(h.item->Layout().Areas[caCamera].isEmpty());
}

TEST(ContactRowHitTest, PressedBorderShowsInThePaintedRow)
{
    Fixture f(lsMiddleHeadImage);
    // The three colours differ from each other and from white, so each border pixel in the grab
    // can be matched to one of them.
    f.view.FrameDarkColor = 0x0000FF;   // red
    f.view.FrameLightColor = 0x00FF00;  // green
    f.view.FrameFlatColor = 0xFF0000;
    const QRect camera = f.item->Layout().Areas[caCamera];
    // What the pressed border of that area looks like on its own.
    QImage expected(f.view.ListBox()->size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        Draw3DBorder(p, f.view.FrameFlatColor, f.view.FrameLightColor, f.view.FrameDarkColor, camera, 0);
    }
    // A move and then a press with no release, so the camera area is still pressed when the list
    // box is grabbed.
    Mouse(f.view.ListBox(), QEvent::MouseMove, camera.center());
    Mouse(f.view.ListBox(), QEvent::MouseButtonPress, camera.center(), Qt::LeftButton);
    const QImage shot = f.view.ListBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int borderPixels = 0, matching = 0;
    // Only the top and bottom rows of the area are compared, and pixels the reference left white
    // are skipped, so just the border's own pixels count.
    for (int x = camera.left(); x <= camera.right(); ++x)
        for (int y : {camera.top(), camera.bottom()}) {
            if (expected.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            ++borderPixels;
            matching += shot.pixel(x, y) == expected.pixel(x, y) ? 1 : 0;
        }
    // A 20-pixel-wide area offers at most 40 such pixels; requiring more than 10 keeps a border
    // that drew almost nothing from passing with zero of zero matching.
    ASSERT_GT(borderPixels, 10);
    EXPECT_EQ(matching, borderPixels);
}

TEST(PictureScrollBar, AppearsOnlyWhenContentOverflows)
{
    TQuorvixContacterListView view;
    SetBarPictures(view.ScrollPictures);
    view.resize(200, 270);  // ten rows of 27
    view.SetStyle(lsSmallHeadImage);
    view.show();
    for (int i = 0; i < 10; ++i)
        view.Items().Add(QStringLiteral("u%1").arg(i));
    // Ten rows of 27 fill the 270-pixel view exactly, so no bar shows and the list keeps the full
    // 200 width.
    EXPECT_FALSE(view.ScrollBar()->Geometry().Visible);
    EXPECT_EQ(view.ListBox()->width(), 200);
    // The eleventh row overflows: the bar appears 14 wide, its pictures' width, and the list box
    // narrows to 200 - 14 = 186.
    view.Items().Add("one-more");
    EXPECT_TRUE(view.ScrollBar()->Geometry().Visible);
    EXPECT_EQ(view.ScrollBar()->width(), 14);
    EXPECT_EQ(view.ListBox()->width(), 186);

    // Too short for the two arrows: no bar.
    view.resize(200, 30);
    // The two arrows are 16 high each, so the bar needs 32 pixels and 30 is not enough.
    EXPECT_FALSE(view.ScrollBar()->Geometry().Visible);
}

TEST(PictureScrollBar, ArrowsAreDrawnTransparentAndKeepTheirKeyWhenRecoloured)
{
    TQuorvixContacterListView view;
    SetBarPictures(view.ScrollPictures);
    // Arrows: a light grey key around a dark block whose lightness differs.
    QImage arrow = Solid(14, 16, qRgb(200, 200, 200));
    for (int y = 5; y < 11; ++y)
        for (int x = 4; x < 10; ++x)
            arrow.setPixel(x, y, qRgb(20, 40, 160));
    // Both arrows use this picture; its top-left grey is what the later checks treat as the key
    // colour.
    view.ScrollPictures.ScrollTopButtonPictureNormal = view.ScrollPictures.ScrollBottomButtonPictureNormal = arrow;
    view.ScrollPictures.ScrollBackgroundPictureNormal = Solid(14, 4, qRgb(250, 10, 10));
    view.resize(200, 270);
    view.SetStyle(lsSmallHeadImage);
    view.show();
    for (int i = 0; i < 11; ++i)
        view.Items().Add(QStringLiteral("u%1").arg(i));
    ASSERT_TRUE(view.ScrollBar()->Geometry().Visible);
    const QRect up = view.ScrollBar()->Geometry().Up;
    QImage shown = view.ScrollBar()->grab().toImage();
    // Alpha is masked off; the arrow's corner shows the red track beneath it rather than the grey
    // key.
    EXPECT_EQ(shown.pixel(up.topLeft()) & 0xFFFFFF, qRgb(250, 10, 10) & 0xFFFFFF);  // the track shows through
    // (6, 7) from the arrow's corner lies inside the dark block at x 4..9, y 5..10, which is drawn
    // as it is.
    EXPECT_EQ(shown.pixel(up.topLeft() + QPoint(6, 7)) & 0xFFFFFF, qRgb(20, 40, 160) & 0xFFFFFF);

    const TColor hue = RGBColor(0, 160, 0);
    // After recolouring, the stored arrow keeps its grey top-left pixel, so the key still drops
    // out, while the track and the block show as ColorizeColor makes them from their first
    // colours.
    view.ChangeColor(hue);
    EXPECT_EQ(TopLeftColor(view.ScrollPictures.ScrollTopButtonPictureNormal), RGBColor(200, 200, 200));
    shown = view.ScrollBar()->grab().toImage();
    EXPECT_EQ(FromQColor(shown.pixelColor(up.topLeft())), ColorizeColor(RGBColor(250, 10, 10), hue));
    EXPECT_EQ(FromQColor(shown.pixelColor(up.topLeft() + QPoint(6, 7))), ColorizeColor(RGBColor(20, 40, 160), hue));
}

TEST(PictureScrollBar, ViewsSharingRecolouredPicturesLookLikeAViewOnItsOwn)
{
    QImage arrow = Solid(14, 16, qRgb(200, 200, 200));
    for (int y = 5; y < 11; ++y)
        for (int x = 4; x < 10; ++x)
            arrow.setPixel(x, y, qRgb(20, 40, 160));
    const QImage track = Solid(14, 4, qRgb(250, 10, 10)), thumb = Solid(14, 4, qRgb(90, 120, 30));
    // One store of recoloured pictures, used by views 1 and 2 and later by a tree; view 0
    // recolours without it and is the reference.
    auto shared = std::make_shared<TColorizedPictures>();
    std::vector<std::unique_ptr<TQuorvixContacterListView>> views;
    for (int i = 0; i < 3; ++i) {
        auto view = std::make_unique<TQuorvixContacterListView>();
        TScrollBarPictures& p = view->ScrollPictures;
        p.ScrollTopButtonPictureNormal = p.ScrollBottomButtonPictureNormal = arrow;
        p.ScrollBarButtonTopPictureNormal = p.ScrollBarButtonMiddlePictureNormal = p.ScrollBarButtonBottomPictureNormal = thumb;
        p.ScrollBackgroundPictureNormal = track;
        // The selected-row background is recoloured too and compared across the views below.
        view->SelectedItemBackgroud = track;
        if (i > 0)
            view->SharedPictures = shared;  // view 0 recolours on its own
        view->resize(200, 270);
        view->SetStyle(lsSmallHeadImage);
        view->show();
        for (int row = 0; row < 11; ++row)
            view->Items().Add(QStringLiteral("u%1").arg(row));
        ASSERT_TRUE(view->ScrollBar()->Geometry().Visible);
        views.push_back(std::move(view));
    }
    // Two colour changes: the second starts from the first's shared results.
    for (TColor hue : {RGBColor(0, 160, 0), RGBColor(200, 30, 90)}) {
        // The store is cleared before each colour change; the shared views must then match the
        // view that recoloured alone, pixel for pixel.
        shared->Clear();
        for (auto& view : views)
            view->ChangeColor(hue);
        const QImage alone = views[0]->ScrollBar()->grab().toImage();
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(MaxPixelDifference(views[size_t(i)]->ScrollBar()->grab().toImage(), alone), 0);
            EXPECT_EQ(views[size_t(i)]->SelectedItemBackgroud, views[0]->SelectedItemBackgroud);
        }
        // Equal cache keys mean views 1 and 2 hold the same image data, not just equal pixels.
        EXPECT_EQ(views[1]->ScrollPictures.ScrollTopButtonPictureNormal.cacheKey(),
                  views[2]->ScrollPictures.ScrollTopButtonPictureNormal.cacheKey());
        // The key colour stays untouched in the shared result as well.
        EXPECT_EQ(TopLeftColor(views[2]->ScrollPictures.ScrollTopButtonPictureNormal), RGBColor(200, 200, 200));
    }

    // The tree's own pictures go through the same results.
    TQuorvixContacterTreeView alone, withShared;
    // withShared reuses the store the list views filled, while alone recolours by itself.
    withShared.SharedPictures = shared;
    for (TQuorvixContacterTreeView* tree : {&alone, &withShared})
        tree->BranchClosedButtonPicture = tree->BranchOpenedButtonPicture = thumb;
    alone.ChangeColor(RGBColor(0, 160, 0));
    withShared.ChangeColor(RGBColor(0, 160, 0));
    // Through the store the tree gets the same result as alone; both branch pictures started as
    // the same thumb, so they end with the same image data.
    EXPECT_EQ(withShared.BranchClosedButtonPicture, alone.BranchClosedButtonPicture);
    EXPECT_EQ(withShared.BranchOpenedButtonPicture.cacheKey(), withShared.BranchClosedButtonPicture.cacheKey());
}

TEST(PictureScrollBar, GeometryEdgesAndNoDivisionWhenTheThumbCannotMove)
{
    // Metrics set by hand: a view 100 high, rows of 20, arrows 12 by 10 and thumb pieces 12 by 3;
    // ComputeScrollBarGeometry works from these alone.
    TScrollBarMetrics m;
    m.ViewHeight = 100;
    m.ItemHeight = 20;
    m.Up = m.Down = QSize(12, 10);
    m.ThumbTop = m.ThumbBottom = m.ThumbMiddle = QSize(12, 3);
    m.ContentHeight = 100;  // fits
    // Content no taller than the view: no bar, and PixelsForTravel gives 0.
    TScrollBarGeometry g = ComputeScrollBarGeometry(m);
    EXPECT_FALSE(g.Visible);
    EXPECT_EQ(g.PixelsForTravel(50, 100), 0);

    m.ContentHeight = 400;
    g = ComputeScrollBarGeometry(m);
    ASSERT_TRUE(g.Visible);
    EXPECT_EQ(g.Track, 100 - 28);
    EXPECT_EQ(g.ThumbMiddle.height(), 18);  // 100 / 400 * 72
    // Free is the thumb's travel: 72 - 18 - 1 = 53 pixels.
    EXPECT_EQ(g.Free, 72 - 18 - 1);
    EXPECT_EQ(g.ThumbTop.top(), 11);
    // The 10-high down arrow ends at the view's bottom: 100 - 10 = 90.
    EXPECT_EQ(g.Down.top(), 90);
    // Moving the thumb its whole free travel scrolls the 400 - 100 = 300 pixels by which the
    // content exceeds the view.
    EXPECT_EQ(g.PixelsForTravel(g.Free, 100), 300);

    // No room for the thumb: it is hidden and a drag scrolls nothing.
    m.ViewHeight = 27;
    // At 27 pixels the bar still shows but its thumb does not; with no travel, PixelsForTravel
    // returns 0 rather than dividing by zero free pixels.
    g = ComputeScrollBarGeometry(m);
    EXPECT_TRUE(g.Visible);
    EXPECT_FALSE(g.ThumbVisible);
    EXPECT_EQ(g.PixelsForTravel(10, 27), 0);
}

// Each layout's row, rendered offscreen, against its checked-in reference.
TEST(ContactRowRendering, RowsMatchReferenceImages)
{
    const char* names[] = {"row-big.png", "row-middle.png", "row-small.png"};
    const TQuorvixContacterListItemStyle styles[] = {lsBigHeadImage, lsMiddleHeadImage, lsSmallHeadImage};
    for (int i = 0; i < 3; ++i) {
        // Leave state with the row selected; every picture is a solid block and every colour
        // fixed, so the rendering depends only on the layout and the font.
        Fixture f(styles[i], stLeave);
        f.view.DefaultPictureBig = f.view.DefaultPictureMiddle = f.view.DefaultPictureSmall = Solid(8, 8, qRgb(40, 120, 200));
        f.view.BusyPicture = Solid(6, 6, qRgb(220, 30, 30));
        f.view.CameraIcon = f.view.TelephoneIcon = f.view.MobilePhoneIcon = Solid(16, 16, qRgb(30, 160, 60));
        f.view.EmailIcon = f.view.SMSIcon = Solid(16, 16, qRgb(160, 60, 160));
        f.view.HeadImageBorderColor = 0x808080;
        f.view.SelectedItemBorderColor = 0xC08040;
        f.view.SelectedItemBackColor = 0xF8E8D8;
        f.item->SetSelected(true);
        // The row is drawn offscreen, 300 wide and its layout's height, with the pinned font
        // through DrawContactItem, not grabbed from the widget.
        QImage row(300, ContactRowHeight(styles[i]), QImage::Format_RGB32);
        row.fill(Qt::white);
        {
            QPainter p(&row);
            p.setFont(PinnedFont());
            f.view.ListBox()->DrawContactItem(p, 0, true, row.rect());
        }
        const QString path = qxtest::FixturePath(QStringLiteral("ui-contacts/") + names[i]);
        // With QX_UPDATE_FIXTURES set, the fresh rendering is saved as the reference first and is
        // then compared against itself.
        if (qEnvironmentVariableIsSet("QX_UPDATE_FIXTURES")) {
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(row.save(path));
        }
        const QImage reference(path);
        ASSERT_FALSE(reference.isNull()) << path.toStdString();
        ASSERT_EQ(reference.size(), row.size());
        // Text antialiasing may differ slightly between font builds.
        EXPECT_LT(DifferingShare(row, reference, 48), 0.01) << names[i];
    }
}
