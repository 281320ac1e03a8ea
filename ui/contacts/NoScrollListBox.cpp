/*
 * Keeps the contact rows in display order as owned pointers, with a case-folded login hash beside
 * them, and paints the visible rows one by one. Each row caches its own place in m_index. A move
 * only shifts pointers and widens the stale range, and RowIndex, the next removal or the next sort
 * writes the real places back. The view's picture scroll bar moves m_topIndex through SetTopIndex,
 * which clamps it so the last page stays full. Mouse and wheel input is passed on to the view,
 * which calls back into the selection and repaint methods.
 */
#include "ui/contacts/NoScrollListBox.h"

#include "ui/contacts/ContactPainter.h"
#include "ui/contacts/ListBoxScrollBar.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

TNoScrollListBox::TNoScrollListBox(TQuorvixContacterListView* view) : QWidget(view), m_view(view)
{
    // Move events arrive without a pressed button, so the view can track hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: no erase, no flicker
}

TNoScrollListBox::~TNoScrollListBox() = default;

int TNoScrollListBox::IndexOf(const QString& loginName) const
{
    // Lookups fold case the same way Append does when it stores the key, so "Bob" and "BOB" find
    // the same row.
    const auto it = m_byLogin.constFind(loginName.toCaseFolded());
    return it == m_byLogin.constEnd() ? -1 : RowIndex(it.value());
}

int TNoScrollListBox::RowIndex(const TQuorvixContacterListItem* item) const
{
    // Fast path: -1 marks a row taken out of the list, and a stored index that still points back
    // at the item is current.
    const int index = item->m_index;
    if (index < 0 || (index < Count() && m_rows[size_t(index)].get() == item))
        return index;
    // The stored index is stale, so the moved range is rewritten once and the answer becomes
    // exact. Example: after MoveRow(2, 5), the rows now at 2 to 4 still hold 3 to 5 until this
    // runs.
    Renumber(m_staleFirst, m_staleLast);
    m_staleFirst = m_staleLast = -1;
    if (item->m_index >= Count() || m_rows[size_t(item->m_index)].get() != item)
        Renumber(0, Count() - 1);  // never expected: a stale row outside the moved range
    return item->m_index;
}

int TNoScrollListBox::Append(std::unique_ptr<TQuorvixContacterListItem> item)
{
    // The new row goes last, so its place is the old count and no other row shifts.
    item->m_index = Count();
    item->m_foldedLogin = item->LoginName.toCaseFolded();
    m_byLogin.insert(item->m_foldedLogin, item.get());
    m_rows.push_back(std::move(item));
    update();
    return Count() - 1;
}

void TNoScrollListBox::Renumber(int first, int last) const
{
    // A first of -1 (no stale range) starts at 0, and a last of -1 leaves the loop empty.
    for (int i = std::max(first, 0); i <= last; ++i)
        m_rows[size_t(i)]->m_index = i;
}

void TNoScrollListBox::MoveRow(int from, int to)
{
    // Out-of-range or equal places leave the list and the stale range untouched.
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    // Shifting the rows in between is the whole cost of a state change:
    // their indexes are written later, by RowIndex, only when asked for.
    TQuorvixContacterListItem* const moving = m_rows[size_t(from)].release();
    const int step = from < to ? 1 : -1;
    // Example: from 2 to 5 copies 3 into 2, 4 into 3 and 5 into 4, then the moving row lands in 5.
    // For 5 to 2 the step is -1 and the shift runs the other way.
    for (int i = from; i != to; i += step)
        m_rows[size_t(i)].reset(m_rows[size_t(i + step)].release());
    m_rows[size_t(to)].reset(moving);
    moving->m_index = to;
    const int first = std::min(from, to), last = std::max(from, to);
    // The stale range grows to cover every move since the last renumbering, as one span from the
    // lowest to the highest place touched.
    m_staleFirst = m_staleFirst < 0 ? first : std::min(m_staleFirst, first);
    m_staleLast = std::max(m_staleLast, last);
    // Only rows between the two places changed.
    const QRect a = ItemRect(std::min(from, to)), b = ItemRect(std::max(from, to));
    // The union of the two row rects spans every row between them, and clipping to the widget
    // drops the part scrolled out of sight.
    update(a.united(b).intersected(rect()));
}

void TNoScrollListBox::SortRows(
    const std::function<bool(const TQuorvixContacterListItem*, const TQuorvixContacterListItem*)>& less,
    const std::function<bool(const TQuorvixContacterListItem*)>& settled)
{
    // Rows by their places now; a tie between two rows goes to the earlier
    // place, which is what a stable sort does.
    const auto lessAt = [&](int a, int b) { return less(m_rows[size_t(a)].get(), m_rows[size_t(b)].get()); };
    // kept gets the places of the settled rows and others gets the rest. Without a settled test
    // every row goes to others, kept stays empty and the full sort runs.
    std::vector<int> kept, others;
    for (int i = 0; i < Count(); ++i)
        (settled && settled(m_rows[size_t(i)].get()) ? kept : others).push_back(i);
    // When the settled rows are not in order among themselves a merge would be wrong, so the whole
    // list is sorted instead.
    if (!kept.empty() && std::is_sorted(kept.begin(), kept.end(), lessAt)) {
        // A few new rows among many placed ones: sort the new, merge once.
        std::stable_sort(others.begin(), others.end(), lessAt);
        std::vector<int> order(kept.size() + others.size());
        // Equal rows are ordered by their old places, so the merge keeps the stability the full
        // sort would give. Example: with kept [0, 3] and others [1], if row 1 ties with row 3 the
        // order is 0, 1, 3.
        std::merge(kept.begin(), kept.end(), others.begin(), others.end(), order.begin(),
                   [&](int a, int b) { return lessAt(a, b) || (!lessAt(b, a) && a < b); });
        // Moving the pointers in merged order empties m_rows slot by slot, and the new vector then
        // takes over.
        std::vector<std::unique_ptr<TQuorvixContacterListItem>> rows(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            rows[i] = std::move(m_rows[size_t(order[i])]);
        m_rows = std::move(rows);
    } else {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const auto& a, const auto& b) { return less(a.get(), b.get()); });
    }
    // Every place may have changed, so the stale range is dropped and all rows are renumbered.
    m_staleFirst = m_staleLast = -1;
    Renumber(0, Count() - 1);
    update();
}

std::unique_ptr<TQuorvixContacterListItem> TNoScrollListBox::TakeRow(int index)
{
    // Precondition: index is a valid place; it is not checked.
    std::unique_ptr<TQuorvixContacterListItem> item = std::move(m_rows[size_t(index)]);
    m_rows.erase(m_rows.begin() + index);
    m_byLogin.remove(item->m_foldedLogin);
    // Stale rows before the removed place are written now, because the erase shifts every row from
    // index on and the stale range would no longer name the right rows. The shifted rows are
    // renumbered on the next line.
    Renumber(m_staleFirst, std::min(m_staleLast, index - 1));
    m_staleFirst = m_staleLast = -1;
    Renumber(index, Count() - 1);
    // -1 tells RowIndex that the row is out of the list.
    item->m_index = -1;
    // An anchor past the new end would let a shift-click select beyond the last row.
    if (m_anchor >= Count())
        m_anchor = -1;
    // Re-clamps the top so the last page stays full with one row fewer.
    SetTopIndex(m_topIndex);
    update();
    return item;
}

std::vector<std::unique_ptr<TQuorvixContacterListItem>> TNoScrollListBox::TakeRowsIf(
    const std::function<bool(const TQuorvixContacterListItem*)>& drop)
{
    std::vector<std::unique_ptr<TQuorvixContacterListItem>> taken;
    size_t kept = 0;
    // Compacts in one pass: each kept row slides down to the next free slot and gets its new place
    // written at once, so no stale range is left.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (drop(m_rows[i].get())) {
            m_byLogin.remove(m_rows[i]->m_foldedLogin);
            m_rows[i]->m_index = -1;
            taken.push_back(std::move(m_rows[i]));
        } else {
            m_rows[i]->m_index = int(kept);
            if (kept != i)
                m_rows[kept] = std::move(m_rows[i]);
            ++kept;
        }
    }
    // When nothing was dropped, the list, anchor and top are unchanged and no repaint is needed.
    if (taken.empty())
        return taken;
    m_rows.resize(kept);
    m_staleFirst = m_staleLast = -1;
    m_anchor = -1;  // the rows it pointed between have moved
    SetTopIndex(m_topIndex);
    update();
    return taken;
}

void TNoScrollListBox::SetItemHeight(int height)
{
    // A new height changes how many rows fit, so the top is clamped again.
    m_itemHeight = height;
    SetTopIndex(m_topIndex);
    update();
}

int TNoScrollListBox::VisibleRows() const
{
    // Only whole rows count, with a minimum of one: a height of 100 with rows of 35 gives 2.
    return std::max(1, height() / m_itemHeight);
}

void TNoScrollListBox::SetTopIndex(int index)
{
    // Example: 10 rows with 4 visible allow tops 0 to 6. Asking for 8 gives 6, and a negative
    // index gives 0.
    const int maxTop = std::max(0, Count() - VisibleRows());
    index = std::clamp(index, 0, maxTop);
    if (index == m_topIndex)
        return;
    m_topIndex = index;
    update();
}

QRect TNoScrollListBox::ItemRect(int index) const
{
    // The y is relative to the top row, so rows above it get negative tops: top 3, index 5 and
    // height 35 give y 70.
    return QRect(0, (index - m_topIndex) * m_itemHeight, width(), m_itemHeight);
}

int TNoScrollListBox::RowAt(const QPoint& p) const
{
    if (p.y() < 0)
        return -1;
    // Example: top 3, y 80 and rows of 35 give 3 + 2 = 5.
    const int index = m_topIndex + p.y() / m_itemHeight;
    return index < Count() ? index : -1;
}

int TNoScrollListBox::SelCount() const
{
    int n = 0;
    for (const auto& row : m_rows)
        n += row->m_selected ? 1 : 0;
    return n;
}

void TNoScrollListBox::ClearSelection()
{
    // Only rows that were selected are repainted, and RowIndex may renumber the stale range on the
    // way.
    for (auto& row : m_rows)
        if (row->m_selected) {
            row->m_selected = false;
            RepaintRow(RowIndex(row.get()));
        }
}

void TNoScrollListBox::SelectWithMouse(int index, Qt::KeyboardModifiers modifiers)
{
    // Ctrl toggles the one row and makes it the new anchor. Shift with an anchor selects the span
    // between anchor and row and keeps the anchor. Anything else, including Shift with no anchor
    // yet, selects only this row. Precondition: index is a valid place.
    if (modifiers & Qt::ControlModifier) {
        m_rows[size_t(index)]->m_selected = !m_rows[size_t(index)]->m_selected;
        m_anchor = index;
    } else if ((modifiers & Qt::ShiftModifier) && m_anchor >= 0) {
        ClearSelection();
        for (int i = std::min(index, m_anchor); i <= std::max(index, m_anchor); ++i)
            m_rows[size_t(i)]->m_selected = true;
        // The span may cover many rows, so the whole widget is repainted rather than row by row.
        update();
    } else {
        ClearSelection();
        m_rows[size_t(index)]->m_selected = true;
        m_anchor = index;
    }
    RepaintRow(index);
}

void TNoScrollListBox::RepaintRow(int index)
{
    // Nothing is drawn while the view is hidden or has no height.
    if (index < 0 || !m_view->isVisible() || m_view->height() == 0)
        return;
    const QRect r = ItemRect(index);
    // Only rows that overlap the view's height get a repaint; rows scrolled out are skipped.
    if (r.bottom() >= 0 && r.top() <= m_view->height())
        update(r);
}

void TNoScrollListBox::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    // These are the rows touched by the dirty rect: top 3 with a rect from 40 to 100 and rows of
    // 35 gives rows 4 to 5, and last is capped at the final row.
    const int first = m_topIndex + std::max(0, e->rect().top()) / m_itemHeight;
    const int last = std::min(Count() - 1, m_topIndex + e->rect().bottom() / m_itemHeight);
    for (int i = first; i <= last; ++i) {
        const QRect r = ItemRect(i);
        // One image is reused for every row while its size stays the same, and it is cleared to
        // white before each row.
        if (m_offscreen.size() != r.size())
            m_offscreen = QImage(r.size(), QImage::Format_RGB32);
        m_offscreen.fill(Qt::white);
        {
            QPainter canvas(&m_offscreen);
            canvas.setFont(m_view->font());
            try {
                DrawContactItem(canvas, i, m_rows[size_t(i)]->m_selected, QRect(QPoint(0, 0), r.size()));
            } catch (...) {
                // A row that fails to paint keeps what was drawn; the list goes on.
            }
        }
        painter.drawImage(r.topLeft(), m_offscreen);
    }
    // The widget paints opaquely, so nothing erases the space below the last row; it is filled
    // white here.
    const int below = (Count() - m_topIndex) * m_itemHeight;
    if (below < height())
        painter.fillRect(QRect(0, std::max(0, below), width(), height() - std::max(0, below)), Qt::white);
}

void TNoScrollListBox::DrawContactItem(QPainter& canvas, int index, bool selected, const QRect& rect)
{
    // An index outside the list draws nothing.
    if (index < 0 || index >= Count())
        return;
    const TQuorvixContacterListItem& item = *m_rows[size_t(index)];
    const TQuorvixContacterListView& view = *m_view;
    const TQuorvixContacterListItemStyle style = view.Style();
    const bool big = style == lsBigHeadImage, middle = style == lsMiddleHeadImage;
    const TQuorvixLoginState state = item.LoginState();

    TContactRowInput in;
    in.Style = style;
    in.Row = rect;
    // The camera shows only for a contact that has one and is online.
    in.Has[caCamera] = item.HasCamera && TContactPainter::IsOnline(state);
    in.Has[caTelephone] = item.HasTelephone;
    in.Has[caMobilePhone] = item.HasMobilePhone;
    in.Has[caEmail] = item.HasEmail;
    in.Has[caSMS] = item.HasSMS;
    in.Show = view.ShowFlags();
    const TContactRowLayout lay = LayoutContactRow(in);
    // R and B lie one past the right and bottom edges, so the selection rects end inside the row.
    const int L = rect.left(), T = rect.top(), R = rect.right() + 1, B = rect.bottom() + 1;

    canvas.fillRect(rect, Qt::white);
    // The selection is drawn first, as an outer rect and an inner rect inset by 2 more pixels, so
    // the head image and texts lie over it.
    if (selected)
        TContactPainter::DrawSelection(canvas, view, EdgeRect(L, T + 1, R - 1, B), EdgeRect(L + 2, T + 3, R - 3, B - 2));

    bool visible = true;
    // A flashing row shifts its head frame and picture by d, and visible turns false on the flash
    // steps that hide the picture.
    const QPoint d = TContactPainter::FlashOffset(item.FlashMode, item.FlashStep, visible);
    // The contact's own picture is used unless the style shows no head image. Otherwise the view's
    // default for the style, with an offline variant, is passed in.
    const bool useOwn = !item.HeadImagePicture.isNull() && style != lsNoHeadImage;
    const QImage& def = big ? view.DefaultPictureBig : middle ? view.DefaultPictureMiddle : view.DefaultPictureSmall;
    const QImage& defOff = big ? view.DefaultPictureBigOffline
                               : middle ? view.DefaultPictureMiddleOffline : view.DefaultPictureSmallOffline;
    const QImage work = TContactPainter::WorkingHeadPicture(item.HeadImagePicture, useOwn, def, defOff, state);
    // The framed box behind the head image appears only for a selected row or a contact's own
    // picture.
    if (selected || useOwn)
        TContactPainter::FillFramed(canvas, lay.HeadFrame.translated(d), view.HeadImageBorderColor,
                                    view.HeadImageBackColor);
    const QRect head = lay.HeadImage.translated(d);
    if (visible && !work.isNull())
        canvas.drawImage(head, work);
    TContactPainter::DrawStateMark(canvas, view, head, state, item.LeaveMessage);

    // Texts.
    const QString caption = TContactPainter::CaptionText(view.CaptionStyle(), item.DisplayName(), item.LoginName);
    TColor captionColor = item.CaptionColor;
    // White would vanish on the white row, so it is replaced: grey for a contact not online in the
    // big and middle styles, black otherwise.
    if (captionColor == clWhite)
        captionColor = (big || middle) && !TContactPainter::IsOnline(state) ? 0x808080 : clBlack;
    const QString stateText = TContactPainter::StateText(state, item.LeaveMessage);
    QString signature;
    // The big style puts the watchword in parentheses; the other styles join it after a dash.
    if (!item.Watchword().isEmpty())
        signature = big ? QStringLiteral("(") + item.Watchword() + QStringLiteral(")")
                        : QStringLiteral(" - ") + item.Watchword();
    const QFontMetrics fm(canvas.font());
    // The state text follows the caption by the caption's width, and the signature follows both
    // unless the layout gives it its own line.
    const int cw = fm.horizontalAdvance(caption), sw = fm.horizontalAdvance(stateText);
    canvas.save();
    // Clipping keeps long texts inside the layout's text area, and save and restore drop the clip
    // before the icons are drawn.
    canvas.setClipRect(lay.TextClip);
    TContactPainter::TextOut(canvas, lay.CaptionPos, caption, captionColor);
    TContactPainter::TextOut(canvas, lay.CaptionPos + QPoint(cw, 0), stateText, 0x808080);
    const QPoint sigPos = lay.SignatureOwnLine ? lay.SignaturePos : lay.CaptionPos + QPoint(cw + sw, 0);
    TContactPainter::TextOut(canvas, sigPos, signature, 0x808080);
    canvas.restore();

    for (int a = caCamera; a < caAreaCount; ++a) {
        const QImage& icon = view.AreaIcon(TContactArea(a));
        // Each area icon is drawn at 16 by 16, and only where the layout placed it and the view
        // has a picture for it.
        if (lay.IconDrawn[a] && !icon.isNull())
            canvas.drawImage(QRect(lay.IconPos[a], QSize(16, 16)), icon);
    }
    // The team manager mark shows only in the small head image style.
    if (!big && !middle && item.IsTeamManeger && !view.TeamManegerPicture.isNull())
        canvas.drawImage(lay.ManagerMark, view.TeamManegerPicture);

    // The hot area's border goes into the row image, so it is not painted over.
    const int hot = int(item.HotArea) - 1;
    if (hot >= 0 && hot < caAreaCount)
        TContactPainter::DrawAreaBorder(canvas, view, lay.Areas[hot], LeftButtonDown);
}

void TNoScrollListBox::mousePressEvent(QMouseEvent* e)
{
    // Presses, releases and moves go to the view in list coordinates, and the view decides
    // selection and hot areas.
    m_view->ListMouseDown(e->position().toPoint(), e->button(), e->modifiers());
}

void TNoScrollListBox::mouseReleaseEvent(QMouseEvent* e)
{
    m_view->ListMouseUp(e->position().toPoint(), e->button());
}

void TNoScrollListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_view->ListDoubleClick(e->position().toPoint());
}

void TNoScrollListBox::mouseMoveEvent(QMouseEvent* e)
{
    m_view->ListMouseMove(e->position().toPoint());
}

void TNoScrollListBox::leaveEvent(QEvent*)
{
    m_view->ListMouseLeave();
}

void TNoScrollListBox::wheelEvent(QWheelEvent* e)
{
    // Wheel up (a positive delta) scrolls one line up as direction -1 and wheel down as 1, however
    // large the delta. The event is accepted so it does not reach the parent.
    if (e->angleDelta().y() != 0)
        m_view->ScrollBar()->Wheel(e->angleDelta().y() > 0 ? -1 : 1);
    e->accept();
}

void TNoScrollListBox::resizeEvent(QResizeEvent*)
{
    // A new height changes VisibleRows, so the top is clamped again.
    SetTopIndex(m_topIndex);
    update();
}

