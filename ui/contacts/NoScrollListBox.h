#pragma once
#include <functional>
// The owner-drawn list inside the contact list view: it holds the rows in
// display order with a case-insensitive login index, scrolls by whole rows
// (the view's picture scroll bar drives it) and paints each visible row
// through an offscreen image.
#include "ui/contacts/QuorvixContacterListItem.h"
#include <QHash>
#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

class TQuorvixContacterListView;

class TNoScrollListBox : public QWidget {
    Q_OBJECT
public:
    explicit TNoScrollListBox(TQuorvixContacterListView* view);
    ~TNoScrollListBox() override;

    int Count() const { return int(m_rows.size()); }
    TQuorvixContacterListItem* Row(int index) const { return m_rows[size_t(index)].get(); }
    // Index of the row with this login (any letter case), -1 when none.
    int IndexOf(const QString& loginName) const;
    // Place of a row in the list, -1 when it is not in it.
    int RowIndex(const TQuorvixContacterListItem* item) const;
    int Append(std::unique_ptr<TQuorvixContacterListItem> item);
    void MoveRow(int from, int to);
    // Puts all rows in order at once (stable: equal rows keep their order).
    // settled, when given, names rows likely in order among themselves
    // already: when they are, only the others are sorted and merged in.
    void SortRows(const std::function<bool(const TQuorvixContacterListItem*, const TQuorvixContacterListItem*)>& less,
                  const std::function<bool(const TQuorvixContacterListItem*)>& settled = {});
    std::unique_ptr<TQuorvixContacterListItem> TakeRow(int index);
    // Takes out every row drop says yes to, in one pass: the other rows keep
    // their order and are renumbered once, not once per row taken.
    std::vector<std::unique_ptr<TQuorvixContacterListItem>> TakeRowsIf(
        const std::function<bool(const TQuorvixContacterListItem*)>& drop);

    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    int TopIndex() const { return m_topIndex; }
    // Clamped so the last page stays full, as a native list box does.
    void SetTopIndex(int index);
    int VisibleRows() const;
    QRect ItemRect(int index) const;
    int RowAt(const QPoint& p) const;  // -1 below the last row
    int SelCount() const;
    // Selection changes of the list itself; they fire no event.
    void ClearSelection();
    void SelectWithMouse(int index, Qt::KeyboardModifiers modifiers);
    void RepaintRow(int index);

    bool LeftButtonDown = false;

    // Paints row `index` into `canvas`, whose origin is the row's top-left.
    void DrawContactItem(QPainter& canvas, int index, bool selected, const QRect& rect);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Renumber(int first, int last) const;

    TQuorvixContacterListView* m_view;
    std::vector<std::unique_ptr<TQuorvixContacterListItem>> m_rows;
    // Rows moved since their indexes were last written; RowIndex renumbers
    // them when it meets a stale one, so a move only shifts pointers.
    mutable int m_staleFirst = -1, m_staleLast = -1;
    QHash<QString, TQuorvixContacterListItem*> m_byLogin;  // case-folded login
    int m_itemHeight = 35;
    int m_topIndex = 0;
    int m_anchor = -1;  // start of a shift-selection
    QImage m_offscreen;
};
