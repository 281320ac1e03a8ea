/*
 * Lays out, paints and forwards input for the rows of the organisation tree. LayoutNode builds
 * each row's geometry from the node, the owning view's switches and the combined width of the
 * row's three texts. Painting uses that geometry through DrawEmployeeNode, and the mouse side uses
 * it through NodeLayout and TTreeNodeLayout::HitTest. paintEvent draws only the rows that the
 * dirty rectangle touches, each one first into a reused offscreen image of one row's size. Mouse
 * and wheel events go on to the owning view and its scroll bar.
 */
#include "ui/contacts/QuorvixNoScrollBarTreeView.h"
#include "ui/contacts/ContactPainter.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/TreeViewScrollBar.h"
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// Icon areas are tested in TContactArea order, so the first area holding the point wins. Areas
// that were never set are default QRects, which contain no point. Only employee rows get a
// non-empty CaptionRect.
TContactHotArea TTreeNodeLayout::HitTest(const QPoint& p) const
{
    for (int a = 0; a < caAreaCount; ++a)
        if (Areas[a].contains(p))
            return HotAreaOf(TContactArea(a));
    return CaptionRect.contains(p) ? TContactHotArea::Caption : TContactHotArea::None;
}

TQuorvixNoScrollBarTreeView::TQuorvixNoScrollBarTreeView(TQuorvixContacterTreeView* view)
    : QWidget(view), m_view(view)
{
    // Tracking lets button-less moves reach TreeMouseMove, so hover areas follow the mouse.
    setMouseTracking(true);
    // paintEvent covers every pixel: each row is drawn as an image and the space below the last
    // row is filled white. Qt therefore need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TQuorvixNoScrollBarTreeView::ExpandedItemCount() const
{
    return int(m_view->VisibleNodes().size());
}

// RowOf gives a negative row for a node that is not shown, and such a node gets a null rect. With
// ItemHeight 18, row 3 spans y 54 to 71.
QRect TQuorvixNoScrollBarTreeView::NodeRect(const TQuorvixTreeNode* node) const
{
    const int row = m_view->RowOf(node);
    return row < 0 ? QRect() : QRect(0, row * ItemHeight, width(), ItemHeight);
}

// State and signature are cleared first, so only employees carry them. A node with neither an
// employee nor a branch leaves caption as the caller passed it. A branch with TotalCount 10 and
// OnlineCount 3 reads "Name(3/10)", and a zero total shows the name alone.
void TQuorvixNoScrollBarTreeView::NodeTexts(const TQuorvixTreeNode* node, QString& caption, QString& state,
                                            QString& signature) const
{
    state.clear();
    signature.clear();
    if (const TQuorvixEmployee* e = node->Employee) {
        caption = TContactPainter::CaptionText(m_view->CaptionStyle(), e->DisplayName, e->LoginName);
        state = TContactPainter::StateText(e->LoginState(), e->LeaveMessage);
        if (!e->Watchword.isEmpty())
            signature = QStringLiteral(" - ") + e->Watchword;
    } else if (const TQuorvixBranch* b = node->Branch) {
        caption = b->TotalCount != 0
                      ? QStringLiteral("%1(%2/%3)").arg(b->BranchName).arg(b->OnlineCount).arg(b->TotalCount)
                      : b->BranchName;
    }
}

// Uses the widget font. paintEvent gives the canvas the same font, so hit-test geometry matches
// the painted geometry.
int TQuorvixNoScrollBarTreeView::TextWidth(const TQuorvixTreeNode* node) const
{
    QString caption, state, signature;
    NodeTexts(node, caption, state, signature);
    const QFontMetrics fm(font());
    return fm.horizontalAdvance(caption) + fm.horizontalAdvance(state) + fm.horizontalAdvance(signature);
}

// L moves rightwards through the row: indent, then head image, then text. Icons are placed from
// the right edge leftwards. Example with lines on and branch images off: a level-1 employee starts
// at L=19, its head image sits at 27 with the frame at 25, and its text starts at 47.
TTreeNodeLayout TQuorvixNoScrollBarTreeView::LayoutNode(const TQuorvixTreeNode* node, const QRect& row,
                                                        int textWidth) const
{
    TTreeNodeLayout out;
    const int T = row.top(), R = row.left() + row.width(), B = row.top() + row.height(), H = row.height();
    int L = row.left() + node->Level() * Indent;
    // LineLeft keeps the indented left even when L is reset below, because lines and expand
    // buttons always follow the level.
    out.LineLeft = L;
    const TQuorvixContacterTreeView& v = *m_view;
    // With neither lines nor branch images there is no indent: employees start 8 px in and
    // branches 5 px left of the row.
    if (!v.ShowLine && !v.ShowBranchImage)
        L = node->Employee ? row.left() + 8 : row.left() - 5;
    const TQuorvixEmployee* e = node->Employee;
    const std::array<bool, caAreaCount> show = v.ShowFlags();
    if (e) {
        // The entries follow TContactArea order, and the loop below starts at caCamera. The camera
        // counts only while the contact is online.
        const bool has[caAreaCount] = {false, e->HasCamera && TContactPainter::IsOnline(e->LoginState()),
                                       e->HasTelephone, e->HasMobilePhone, e->HasEmail, e->HasSMS};
        int drawn = 0;
        for (int a = caCamera; a < caAreaCount; ++a) {
            if (!show[a] || !has[a])
                continue;
            // The n-th drawn icon sits 24 px further left. With R=200, two icons land at x 180 and
            // 156, and IconsWidth becomes 48. The hit area is the 16 px icon grown by 2 px on each
            // side.
            const int x = R - 20 - 24 * drawn, y = T + (H - 16) / 2;
            out.IconDrawn[a] = true;
            out.IconPos[a] = QPoint(x, y);
            out.Areas[a] = QRect(x - 2, y - 2, 20, 20);
            ++drawn;
        }
        out.IconsWidth = 24 * drawn;
    }
    // A branch row without branch images gets no head picture, and its text follows 20 px after L.
    if (e || v.ShowBranchImage) {
        L += v.ShowBranchImage ? 20 : 8;
        out.HeadDrawn = true;
        out.HeadFrame = QRect(L - 2, T + (H - 20) / 2, 20, 20);
        out.HeadImage = QRect(L, T + (H - 16) / 2, 16, 16);
        if (e && show[caHeadImage])
            out.Areas[caHeadImage] = out.HeadImage.translated(-2, -2).adjusted(0, 0, 4, 4);
    }
    L += 20;
    out.TextLeft = L;
    // Neither the selection nor the text may run into the icons. The selection stops 1 px short of
    // the icons and the text clip stops 5 px short.
    const int limit = R - out.IconsWidth;
    int right = L + textWidth + 5;
    if (right >= limit)
        right = limit - 1;
    out.SelectionRect = EdgeRect(L, T + 1, right, B);
    int clipRight = L + textWidth + 4;
    if (clipRight >= limit)
        clipRight = limit - 5;
    out.TextClip = EdgeRect(L + 3, T, clipRight, B - 2);
    // Only employees get a caption hit rect, so a click on a branch caption hits nothing.
    if (e)
        out.CaptionRect = EdgeRect(L + 3, T, clipRight, B);
    return out;
}

TTreeNodeLayout TQuorvixNoScrollBarTreeView::NodeLayout(const TQuorvixTreeNode* node) const
{
    // Used for the mouse, so the row comes from the node's place in the tree, not from a paint
    // rectangle.
    return LayoutNode(node, NodeRect(node), TextWidth(node));
}

void TQuorvixNoScrollBarTreeView::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const auto& nodes = m_view->VisibleNodes();
    // Picks the rows that meet the dirty rectangle: a rectangle from y 40 to 100 gives rows 2 to
    // 5. With no nodes, last is -1 and nothing is drawn.
    const int first = std::max(0, e->rect().top() / ItemHeight);
    const int last = std::min(int(nodes.size()) - 1, e->rect().bottom() / ItemHeight);
    for (int i = first; i <= last; ++i) {
        const QRect r(0, i * ItemHeight, width(), ItemHeight);
        // The offscreen image is reallocated only when the row size changes, which means a width
        // change.
        if (m_offscreen.size() != r.size())
            m_offscreen = QImage(r.size(), QImage::Format_RGB32);
        m_offscreen.fill(Qt::white);
        {
            // The inner scope ends the image's painter before the image is drawn onto the widget.
            QPainter canvas(&m_offscreen);
            canvas.setFont(font());
            canvas.translate(0, -r.top());  // the row's geometry is in tree coordinates
            try {
                DrawEmployeeNode(canvas, nodes[size_t(i)], nodes[size_t(i)] == m_view->Selected(), r);
            } catch (...) {
                // A node that fails to paint keeps what was drawn.
            }
        }
        painter.drawImage(r.topLeft(), m_offscreen);
    }
    // Rows stop at the node count, and the opaque-paint flag requires the rest to be painted too.
    const int below = int(nodes.size()) * ItemHeight;
    if (below < height())
        painter.fillRect(QRect(0, below, width(), height() - below), Qt::white);
}

// Draws dotted connector lines in a colour derived from the selection border colour, then the
// expand button. Columns sit at x0, which is left+7 with Indent 19, and step left by Indent for
// each ancestor.
void TQuorvixNoScrollBarTreeView::DrawNodeLines(QPainter& canvas, const TQuorvixTreeNode* node, const QRect& rect,
                                                int left)
{
    const TQuorvixContacterTreeView& v = *m_view;
    const int T = rect.top(), B = rect.top() + rect.height(), H = rect.height();
    const int x0 = left + Indent / 2 - 2, ym = T + H / 2;
    auto hasNextSibling = [](const TQuorvixTreeNode* n) {
        const int i = n->IndexInParent();
        return n->Parent && i + 1 < int(n->Parent->Children.size());
    };
    if (v.ShowLine) {
        canvas.setPen(QPen(ToQColor(ColorizeColor(0xABABAB, v.SelectedItemBorderColor)), 1, Qt::DotLine));
        canvas.drawLine(x0, ym, left + Indent - 1, ym);
        // A node whose parent has no parent hangs below the invisible container. The first such
        // node has nothing above it, so it gets no upward line.
        const bool first = node->Parent && !node->Parent->Parent && node->IndexInParent() == 0;
        if (!first)
            canvas.drawLine(x0, ym, x0, T);
        if (hasNextSibling(node))
            canvas.drawLine(x0, ym + 2, x0, B);
        int x = x0;
        // Each ancestor below the container that has a later sibling keeps its vertical line
        // running through this row.
        for (const TQuorvixTreeNode* a = node->Parent; a && a->Parent; a = a->Parent) {
            x -= Indent;
            if (hasNextSibling(a))
                canvas.drawLine(x, T + 1, x, B);
        }
    }
    // Nodes with children get a button, and so do branches when branch images are off. The opened
    // picture is used only when the node is expanded and has children.
    if (!node->Children.empty() || (node->Branch && !v.ShowBranchImage)) {
        const QImage& button = node->Expanded && !node->Children.empty() ? v.BranchOpenedButtonPicture
                                                                         : v.BranchClosedButtonPicture;
        if (!button.isNull())
            canvas.drawImage(QPoint(left + (Indent - button.width()) / 2 - 2, T + (H - button.height()) / 2 + 1),
                             button);
    }
    canvas.setPen(QPen(Qt::black));
}

// Paints one row in layers, each over the last: white fill, lines, icons, head picture, selection,
// texts, and then the hot-area border. Widths are measured with the canvas font, so they match
// TextWidth when the canvas font is the widget font.
void TQuorvixNoScrollBarTreeView::DrawEmployeeNode(QPainter& canvas, const TQuorvixTreeNode* node, bool selected,
                                                   const QRect& rect)
{
    const TQuorvixContacterTreeView& v = *m_view;
    QString caption, stateText, signature;
    NodeTexts(node, caption, stateText, signature);
    const QFontMetrics fm(canvas.font());
    const int cw = fm.horizontalAdvance(caption), sw = fm.horizontalAdvance(stateText);
    const TTreeNodeLayout lay = LayoutNode(node, rect, cw + sw + fm.horizontalAdvance(signature));
    const int T = rect.top(), B = rect.top() + rect.height();
    canvas.fillRect(rect, Qt::white);
    DrawNodeLines(canvas, node, rect, lay.LineLeft);
    const TQuorvixEmployee* e = node->Employee;

    for (int a = caCamera; a < caAreaCount; ++a) {
        const QImage& icon = v.AreaIcon(TContactArea(a));
        if (lay.IconDrawn[a] && !icon.isNull())
            canvas.drawImage(QRect(lay.IconPos[a], QSize(16, 16)), icon);
    }
    if (lay.HeadDrawn) {
        bool visible = true;
        QPoint d;
        QImage work;
        bool useOwn = false;
        if (e) {
            // FlashOffset gives the head's offset and whether it is visible in this flash step. A
            // hidden step skips the frame and the picture, but the state mark is still drawn.
            d = TContactPainter::FlashOffset(e->FlashMode, e->FlashStep, visible);
            // The contact's own picture is used only when it exists and the style shows head
            // pictures. Only then is a frame drawn, with its colour passed through ColorizeColor
            // while the contact is offline.
            useOwn = !e->HeadImagePicture.isNull() && v.Style != lsNoHeadImage;
            work = TContactPainter::WorkingHeadPicture(e->HeadImagePicture, useOwn, v.DefaultPicture,
                                                       v.DefaultPictureOffline, e->LoginState());
        } else {
            // Branches show the expanded or collapsed folder picture according to the node's
            // state.
            work = node->Expanded ? v.BranchExpandedPicture : v.BranchCollapsedPicture;
        }
        if (useOwn && visible) {
            TColor pen = v.HeadImageBorderColor;
            if (!TContactPainter::IsOnline(e->LoginState()))
                pen = ColorizeColor(pen, 0x808080);
            TContactPainter::FillFramed(canvas, lay.HeadFrame.translated(d), pen, v.HeadImageBackColor);
        }
        const QRect head = lay.HeadImage.translated(d);
        if (visible && !work.isNull())
            canvas.drawImage(head, work);
        if (e)
            TContactPainter::DrawStateMark(canvas, v, head, e->LoginState(), e->LeaveMessage);
    }
    if (selected) {
        const QRect s = lay.SelectionRect;
        TContactPainter::DrawSelection(canvas, v, s, EdgeRect(s.left() + 2, T + 3, s.right() + 1 - 2, B - 2));
    }
    canvas.save();
    canvas.setClipRect(lay.TextClip);
    const QPoint at(lay.TextLeft + 3, T + 6);
    TColor captionColor = clBlack;
    // A white caption colour falls back to black, since the row background is white.
    if (e && e->CaptionColor != clWhite)
        captionColor = e->CaptionColor;
    // The three texts are drawn one after another at the caption and state widths, all clipped to
    // stop before the icons.
    TContactPainter::TextOut(canvas, at, caption, captionColor);
    TContactPainter::TextOut(canvas, at + QPoint(cw, 0), stateText, 0x808080);
    TContactPainter::TextOut(canvas, at + QPoint(cw + sw, 0), signature, 0x808080);
    canvas.restore();
    if (e) {
        // HotArea minus one indexes Areas, so only values 1 to caAreaCount draw a border. The
        // border's pressed look follows LeftButtonDown.
        const int hot = int(e->HotArea) - 1;
        if (hot >= 0 && hot < caAreaCount)
            TContactPainter::DrawAreaBorder(canvas, v, lay.Areas[hot], LeftButtonDown);
    }
}

void TQuorvixNoScrollBarTreeView::mousePressEvent(QMouseEvent* e)
{
    // The tree widget moves inside the view, so these positions are already in tree coordinates.
    m_view->TreeMouseDown(e->position().toPoint(), e->button());
}

void TQuorvixNoScrollBarTreeView::mouseReleaseEvent(QMouseEvent* e)
{
    m_view->TreeMouseUp(e->position().toPoint(), e->button());
}

void TQuorvixNoScrollBarTreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_view->TreeDoubleClick(e->position().toPoint());
}

void TQuorvixNoScrollBarTreeView::mouseMoveEvent(QMouseEvent* e)
{
    m_view->TreeMouseMove(e->position().toPoint());
}

void TQuorvixNoScrollBarTreeView::leaveEvent(QEvent*)
{
    m_view->TreeMouseLeave();
}

void TQuorvixNoScrollBarTreeView::wheelEvent(QWheelEvent* e)
{
    // Wheel up scrolls in direction -1. The event is accepted only when Wheel returns true;
    // otherwise it is ignored and goes on to the parent.
    if (e->angleDelta().y() != 0 && m_view->ScrollBar()->Wheel(e->angleDelta().y() > 0 ? -1 : 1))
        e->accept();
    else
        e->ignore();
}
