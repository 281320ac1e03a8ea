#include "ContactTestSupport.h"
#include "support/TestSupport.h"
#include "ui/contacts/ListBoxScrollBar.h"
#include "ui/contacts/NoScrollListBox.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/TreeViewScrollBar.h"
#include <gtest/gtest.h>

using namespace contacttest;

namespace {

void Press(QWidget* bar, int y)
{
    Mouse(bar, QEvent::MouseButtonPress, QPoint(5, y), Qt::LeftButton);
}

void Release(QWidget* bar, int y)
{
    Mouse(bar, QEvent::MouseButtonRelease, QPoint(5, y), Qt::LeftButton);
}

void MoveTo(QWidget* bar, int y)
{
    Mouse(bar, QEvent::MouseMove, QPoint(5, y));
}

}  // namespace

// 100 rows of 27 in a view of ten: content 2700, track 228, thumb middle 23,
// free travel 204, so one pixel of thumb stands for 2430 / 204 content pixels.
TEST(ListScrollBar, ThumbDragScrollsWholeRowsAndSnapsToTheRowReached)
{
    TQuorvixContacterListView view;
    SetBarPictures(view.ScrollPictures);
    view.resize(200, 270);
    view.SetStyle(lsSmallHeadImage);
    view.show();
    for (int i = 0; i < 100; ++i)
        view.Items().Add(QStringLiteral("u%1").arg(i));
    TListBoxScrollBar* bar = view.ScrollBar();
    TNoScrollListBox* box = view.ListBox();
    auto thumbTop = [&] { return bar->Geometry().ThumbTop.top(); };
    ASSERT_TRUE(bar->Geometry().ThumbVisible);
    ASSERT_EQ(bar->Geometry().Free, 204);
    ASSERT_EQ(thumbTop(), 17);

    // Two pixels stand for 24 content pixels, less than a row: the thumb
    // follows the mouse but nothing scrolls, and on release it snaps back.
    Press(bar, 19);
    EXPECT_TRUE(bar->Dragging());
    MoveTo(bar, 20);
    MoveTo(bar, 21);
    EXPECT_EQ(thumbTop(), 19);
    EXPECT_EQ(box->TopIndex(), 0);
    Release(bar, 21);
    EXPECT_FALSE(bar->Dragging());
    EXPECT_EQ(thumbTop(), 17);

    // Six pixels: 71 content pixels, 2 rows and 17 pixels; the remainder is
    // over half a row, so three rows. The thumb is re-placed from row 3.
    Press(bar, 19);
    MoveTo(bar, 25);
    EXPECT_EQ(box->TopIndex(), 3);
    EXPECT_EQ(thumbTop(), 17 + 7);  // 81 / 2430 * 204 = 6.8

    // Six pixels back up: -71 pixels; the remainder rounds towards zero.
    MoveTo(bar, 20);
    EXPECT_EQ(box->TopIndex(), 1);
    EXPECT_EQ(thumbTop(), 17 + 2);  // 27 / 2430 * 204 = 2.3

    // Far past the end: the thumb stops at the bottom of its travel and the
    // list at its last full page.
    MoveTo(bar, 400);
    EXPECT_EQ(box->TopIndex(), 100 - 10);
    Release(bar, 400);
    EXPECT_EQ(thumbTop(), 17 + 204);
}

// Twelve rows of 22 in a view of ten: 44 pixels to scroll; track 178, thumb
// middle 148, free travel 29. The thumb spans 17..172 at the top.
TEST(TreeScrollBar, PagingStopsExactlyAtBothEndsAndIgnoresPressesNextToTheThumb)
{
    TQuorvixContacterTreeView view;
    SetBarPictures(view.ScrollPictures);
    view.ResetTreeStyle();
    view.resize(200, 220);
    view.show();
    auto* branch = new TQuorvixBranch("D");
    branch->BranchID = "1";
    view.AddBranch(branch);
    for (int i = 0; i < 11; ++i) {
        auto* e = new TQuorvixEmployee(QStringLiteral("e%1").arg(i));
        e->BranchID = "1";
        view.AddEmployee(e);
    }
    view.ExpandBranches(true);
    TTreeViewScrollBar* bar = view.ScrollBar();
    ASSERT_TRUE(bar->Geometry().ThumbVisible);
    ASSERT_EQ(bar->Geometry().ThumbBottom.bottom(), 172);
    ASSERT_EQ(bar->MinTop(), -44);

    // Within ten pixels below the thumb: nothing.
    Press(bar, 180);
    EXPECT_FALSE(bar->Pressed());
    Release(bar, 180);
    EXPECT_EQ(view.GetScrollBarTop(), 0);

    // A page is three rows (66 pixels): down stops at the end, not past it.
    Press(bar, 195);
    Release(bar, 195);
    EXPECT_EQ(view.GetScrollBarTop(), -44);
    EXPECT_EQ(bar->Geometry().ThumbTop.top(), 17 + 29);

    // And up stops at the top.
    Press(bar, 20);
    Release(bar, 20);
    EXPECT_EQ(view.GetScrollBarTop(), 0);
    EXPECT_EQ(bar->Geometry().ThumbTop.top(), 17);
}

TEST(TreeScrollBar, HeldDownArrowStopsRepeatingAtTheEndWhileStillHeld)
{
    TQuorvixContacterTreeView view;
    SetBarPictures(view.ScrollPictures);
    view.ResetTreeStyle();
    view.resize(200, 220);
    view.show();
    for (int i = 0; i < 12; ++i)
        view.AddEmployee(new TQuorvixEmployee(QStringLiteral("e%1").arg(i)));
    TTreeViewScrollBar* bar = view.ScrollBar();
    ASSERT_TRUE(bar->Geometry().Visible);
    const int downArrow = bar->Geometry().Down.center().y();

    // One row at once, the next after the quiet ticks, then the end ends the repeat.
    Press(bar, downArrow);
    EXPECT_EQ(view.GetScrollBarTop(), -22);
    EXPECT_TRUE(bar->Pressed());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !bar->Pressed(); }, 5000));
    EXPECT_EQ(view.GetScrollBarTop(), -44);
    Release(bar, downArrow);
    EXPECT_EQ(view.GetScrollBarTop(), -44);
}
