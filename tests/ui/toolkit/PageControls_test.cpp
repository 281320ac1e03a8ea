/*
 * Tests for the tab page control and the group navigator, driving them with clicks and checking
 * geometry, visibility, tooltips and active indices. TabPicture builds tab pictures with a
 * see-through corner in their overlap rows, and Fill appends a given number of pages, each with a
 * small icon. The page-control tests show the widget so that tab visibility and positions are
 * computed before the checks run.
 */
#include "ToolkitFixture.h"
#include "support/TestSupport.h"
#include "ui/controls/QuorvixHoverImage.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/controls/QuorvixPageControl.h"

#include <QScrollArea>
#include <gtest/gtest.h>

using namespace qxtoolkit;

namespace {

// A tab picture whose overlap rows are transparent (the top-left colour) on the left half.
QImage TabPicture(int w, int h, int overlap)
{
    QImage img = qxtest::Solid(w, h, QColor(200, 220, 240));
    // With TabPicture(32, 40, 10), the key colour covers x 0..15 on rows 30..39, which is where
    // the overlap click tests aim.
    img.setPixelColor(0, 0, QColor(255, 0, 255));
    for (int y = h - overlap; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixelColor(x, y, QColor(255, 0, 255));
    return img;
}

void Fill(TQuorvixPageControl& pc, int pages)
{
    // Each call appends pages, so calling Fill twice on one control gives it two pages.
    for (int i = 0; i < pages; ++i)
        pc.AddPage(new QWidget, QStringLiteral("页%1").arg(i), qxtest::Solid(16, 16, Qt::blue));
}

}  // namespace

TEST(PageControl, OnePageHasNoTabColumn)
{
    TQuorvixPageControl pc;
    pc.SetTabPictureNormal(qxtest::Solid(32, 40, Qt::gray));
    pc.SetTabPictureActive(qxtest::Solid(32, 40, Qt::white));
    pc.resize(300, 250);
    Fill(pc, 1);
    EXPECT_EQ(pc.PageRect(), QRect(QPoint(2, 0), QPoint(296, 247)));
    EXPECT_TRUE(pc.ColumnRect().isEmpty());
    // A second page brings in the tab column, 32 wide like the tab pictures, and the page area
    // then starts to its right at x 33.
    Fill(pc, 1);
    EXPECT_EQ(pc.PageRect(), QRect(QPoint(33, 0), QPoint(297, 247)));
    EXPECT_EQ(pc.ColumnRect(), QRect(0, 0, 32, 251));
}

TEST(PageControl, ScrollButtonsAndHints)
{
    TQuorvixPageControl pc;
    pc.SetTabPictureNormal(qxtest::Solid(32, 40, Qt::gray));
    pc.SetTabPictureActive(qxtest::Solid(32, 40, Qt::white));
    for (int k = 0; k < 6; ++k)
        pc.SetScrollPicture(TQuorvixPageControl::TScrollPicture(k), qxtest::Solid(16, 16, QColor(10 * k, 0, 0)));
    pc.resize(300, 249);  // column height 250
    Fill(pc, 10);
    pc.show();
    // fit = (250 - 16 - 16 - 4) div 40 = 5
    EXPECT_FALSE(pc.ScrollUpEnabled());
    EXPECT_TRUE(pc.ScrollDownEnabled());
    // Ten pages with five fitting leave five below, hence the 5 in the hint; the up button is off
    // while the first tab is 0.
    EXPECT_EQ(pc.ScrollDownButton()->toolTip(), QStringLiteral("可下翻 5 页"));
    EXPECT_TRUE(pc.TabImage(4)->isVisible());
    EXPECT_FALSE(pc.TabImage(5)->isVisible());
    Click(pc.ScrollDownButton());
    // One click scrolls by one tab. That leaves one page hidden above and 10 - 1 - 5 = 4 below,
    // and tab 1 moves to the top of the column.
    EXPECT_EQ(pc.FirstTab(), 1);
    EXPECT_EQ(pc.ScrollUpButton()->toolTip(), QStringLiteral("可上翻 1 页"));
    EXPECT_EQ(pc.ScrollDownButton()->toolTip(), QStringLiteral("可下翻 4 页"));
    EXPECT_FALSE(pc.TabImage(0)->isVisible());
    EXPECT_EQ(pc.TabImage(1)->pos(), QPoint(0, 0));
}

TEST(PageControl, OverlapClicksGoToTheTabBeneathOnTransparentPixels)
{
    TQuorvixPageControl pc;
    pc.SetOverlapHeight(10);
    pc.SetTabPictureNormal(TabPicture(32, 40, 10));
    pc.SetTabPictureActive(TabPicture(32, 40, 10));
    pc.resize(300, 400);
    Fill(pc, 3);
    pc.show();
    // The overlap rows of each tab are 30..39. Point (3, 35) falls on a key-coloured pixel there
    // and (25, 35) on an opaque one.
    ASSERT_EQ(pc.ActivePageIndex(), 0);
    // Transparent pixel in the overlap of tab 1: selects tab 2.
    Click(pc.TabImage(1), QPoint(3, 35));
    EXPECT_EQ(pc.ActivePageIndex(), 2);
    // Opaque pixel in the overlap of tab 0: tab 0.
    Click(pc.TabImage(0), QPoint(25, 35));
    EXPECT_EQ(pc.ActivePageIndex(), 0);
    // The last tab always selects itself.
    Click(pc.TabImage(2), QPoint(3, 35));
    EXPECT_EQ(pc.ActivePageIndex(), 2);
    EXPECT_TRUE(pc.Page(2)->isVisible());
    EXPECT_FALSE(pc.Page(0)->isVisible());
    // A right click selects nothing.
    Press(pc.TabImage(0), Qt::RightButton, QPoint(20, 5));
    Release(pc.TabImage(0), Qt::RightButton, QPoint(20, 5));
    EXPECT_EQ(pc.ActivePageIndex(), 2);
}

TEST(Navigator, GroupsLayoutAndActiveIndex)
{
    TQuorvixNavigater nav;
    nav.resize(185, 300);
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
            nav.SetPicture(s, TQuorvixNavigater::TSlice(k), qxtest::Solid(k == 1 ? 4 : 3, 24, QColor(40 * s, 100, 200)));
    nav.Groups().Assign({"我的好友", "陌生人", "黑名单", "群组", "最近联系人", "查找"});
    int fired = 0;
    nav.OnActiveGroupIndexChanged = [&](QObject*) { ++fired; };
    // Set before show, so the first layout already places group 1's scroll area under its bar.
    nav.SetActiveGroupIndex(1);
    nav.show();
    auto bars = nav.GetGroupObjects();
    ASSERT_EQ(bars.size(), 6u);
    // Bars are 25 pixels apart starting at y 1, so bar 1 sits at 26 and the active area starts
    // right under it at 51.
    EXPECT_EQ(bars[0]->y(), 1);
    EXPECT_EQ(bars[1]->y(), 26);
    QScrollArea* area = nav.Groups().Object(1);
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->y(), 51);
    // Four bars below, stacked at the bottom.
    EXPECT_EQ(bars[5]->y(), 300 - 25);
    EXPECT_EQ(bars[2]->y(), 300 - 25 * 4);
    EXPECT_EQ(area->y() + area->height(), 300 - 25 * 4 - 1);
    EXPECT_FALSE(nav.Groups().Object(0)->isVisible());
    nav.SetActiveGroupIndex(1);
    EXPECT_EQ(fired, 2);
    // Out-of-range indices are clamped: above the last gives 5, and below zero gives -1, where no
    // group is open and all six bars stack at the bottom, 300 - 150 = 150.
    nav.SetActiveGroupIndex(10);
    EXPECT_EQ(nav.ActiveGroupIndex(), 5);
    nav.SetActiveGroupIndex(-5);
    EXPECT_EQ(nav.ActiveGroupIndex(), -1);
    EXPECT_EQ(bars[0]->y(), 300 - 25 * 6);
    EXPECT_EQ(nav.Groups().IndexOf(QStringLiteral("我的好友")), 0);
    nav.Groups().Put(3, "Teams");
    // Lookups by name ignore case and return -1 when nothing matches.
    EXPECT_EQ(nav.Groups().IndexOf("TEAMS"), 3);
    EXPECT_EQ(nav.Groups().IndexOf("none"), -1);
    // A click on a bar makes its group active.
    Click(bars[4], QPoint(20, 5));
    EXPECT_EQ(nav.ActiveGroupIndex(), 4);
    EXPECT_EQ(nav.minimumHeight(), 25 * 6 + 20);
    EXPECT_EQ(nav.minimumWidth(), 10);
    // A hidden group takes no room.
    bars[0]->SetBarVisible(false);
    EXPECT_FALSE(bars[0]->isVisible());
    EXPECT_EQ(bars[1]->y(), 1);
}
