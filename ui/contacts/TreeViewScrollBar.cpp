/*
 * Implements the picture scroll bar's hooks by moving the tree widget itself. The tree is resized
 * to the full height of its rows, and scrolling sets its y between MinTop and 0. Example: a view
 * 100 tall with 10 rows of 18 gives a tree 180 tall, MinTop -80, and Scrolled from 0 to 80.
 */
#include "ui/contacts/TreeViewScrollBar.h"
#include "ui/contacts/QuorvixNoScrollBarTreeView.h"

TTreeViewScrollBar::TTreeViewScrollBar(QWidget* view, const TScrollBarPictures* pictures,
                                       TQuorvixNoScrollBarTreeView* tree)
    : TPictureScrollBar(view, pictures, 30), m_tree(tree)
{
    LayingOut = true;  // inert until the tree view resets its tree style
}

int TTreeViewScrollBar::ContentHeight() const
{
    return m_tree->ExpandedItemCount() * m_tree->ItemHeight;
}

int TTreeViewScrollBar::ItemHeight() const
{
    return m_tree->ItemHeight;
}

int TTreeViewScrollBar::TreeTop() const
{
    return m_tree->y();
}

int TTreeViewScrollBar::MinTop() const
{
    // The minimum with 0 keeps a tree shorter than the view pinned at the top.
    return std::min(0, View()->height() - m_tree->height());
}

void TTreeViewScrollBar::SetTreeTop(int top)
{
    m_tree->move(m_tree->x(), std::clamp(top, MinTop(), 0));
}

int TTreeViewScrollBar::Scrolled() const
{
    return -TreeTop();
}

bool TTreeViewScrollBar::AtEnd() const
{
    return TreeTop() == View()->height() - m_tree->height();
}

void TTreeViewScrollBar::BeforeLayout()
{
    // After the row count changes, the top is re-clamped so that a shorter tree leaves no gap at
    // the bottom.
    m_tree->resize(m_tree->width(), ContentHeight());
    SetTreeTop(TreeTop());
}

void TTreeViewScrollBar::PlaceInner(int width)
{
    m_tree->resize(width, m_tree->height());
}

bool TTreeViewScrollBar::MoveBy(int direction, int pixels)
{
    // Returns false when the tree already stands at the limit in that direction, so the caller
    // knows nothing moved. Otherwise SetTreeTop clamps an overshoot.
    if (direction < 0 ? TreeTop() >= 0 : TreeTop() <= MinTop())
        return false;
    SetTreeTop(TreeTop() - direction * pixels);
    return true;
}

bool TTreeViewScrollBar::LineStep(int direction)
{
    return MoveBy(direction, m_tree->ItemHeight);
}

bool TTreeViewScrollBar::PageStep(int direction)
{
    // A page is three rows, which is 54 px with ItemHeight 18.
    return MoveBy(direction, 3 * m_tree->ItemHeight);
}

void TTreeViewScrollBar::DragBy(int pixels)
{
    // The thumb stays where the mouse put it.
    SetTreeTop(TreeTop() - pixels);
}
