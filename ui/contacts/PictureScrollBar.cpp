/*
 * Lays the bar out from picture sizes and the scroll state, then turns clicks, held buttons and
 * thumb drags into steps of the scrolled control. UpdateScrollBar reads the subclass's content
 * height, row height and scroll position, computes the geometry as a pure function, puts the bar
 * at the view's right edge and hands the rest of the width to PlaceInner. During a thumb drag the
 * geometry is not recomputed, so the thumb follows the mouse; RelayoutDuringDrag and the release
 * put it back at the real position.
 */
#include "ui/contacts/PictureScrollBar.h"
#include "platform/graphics/BitmapHelpers.h"
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

int TScrollBarGeometry::PixelsForTravel(double travel, int viewHeight) const
{
    // A bar whose thumb cannot move (content that fits, or no room for the
    // thumb) scrolls nothing instead of dividing by zero.
    if (!Visible || Free <= 0 || ContentHeight <= viewHeight)
        return 0;
    // Example: with free 100, content 1000 and view 200, a travel of 25 stands for about 200
    // pixels.
    return RoundEven(travel / Free * (ContentHeight - viewHeight));
}

TScrollBarGeometry ComputeScrollBarGeometry(const TScrollBarMetrics& m)
{
    TScrollBarGeometry g;
    const int vh = m.ViewHeight;
    // The bar stays hidden when the content fits or when the two arrows leave no room in the view.
    if (m.ContentHeight <= vh || m.ContentHeight <= 0 || m.Up.height() + m.Down.height() >= vh)
        return g;
    const int itemHeight = m.ItemHeight > 0 ? m.ItemHeight : 1;
    // need is both arrows, both thumb ends and one pixel above and one below the thumb.
    const int need = m.Up.height() + m.Down.height() + m.ThumbTop.height() + m.ThumbBottom.height() + 2;
    g.Visible = true;
    g.ThumbVisible = need < vh;
    // The content gets the view's leftover below the last whole row: a view of 200 with rows of 35
    // adds 25.
    g.ContentHeight = m.ContentHeight + vh % itemHeight;
    g.Track = vh - need;
    g.Width = m.Up.width();
    g.Background = QRect(0, 0, g.Width, vh);
    g.Up = QRect(QPoint(0, 0), m.Up);
    // The down arrow sits one up-arrow height above the bottom.
    g.Down = QRect(QPoint(0, vh - m.Up.height()), m.Down);
    if (!g.ThumbVisible)
        return g;
    // The thumb middle is the view's share of the content scaled to the track: view 200, content
    // 1025 and track 150 give about 29, leaving 120 of travel.
    const int middle = RoundEven(double(vh) / g.ContentHeight * g.Track);
    g.Free = std::max(0, g.Track - middle - 1);
    int top;
    // AtEnd pins the thumb to the bottom. Otherwise the scrolled share of the scrollable pixels is
    // scaled to the travel, and then clamped to it.
    if (m.AtEnd)
        top = g.ThumbMinY() + g.Free;
    else
        top = RoundEven(double(m.Scrolled) / (g.ContentHeight - vh) * g.Free) + g.ThumbMinY();
    top = std::clamp(top, g.ThumbMinY(), g.ThumbMinY() + g.Free);
    g.ThumbTop = QRect(QPoint(0, top), m.ThumbTop);
    g.ThumbMiddle = QRect(0, g.ThumbTop.bottom() + 1, m.ThumbMiddle.width(), middle);
    g.ThumbBottom = QRect(QPoint(0, g.ThumbMiddle.top() + middle), m.ThumbBottom);
    return g;
}

TPictureScrollBar::TPictureScrollBar(QWidget* view, const TScrollBarPictures* pictures, int repeatInterval)
    : QWidget(view), m_view(view), m_pictures(pictures)
{
    setMouseTracking(true);
    // This size holds only until the first layout sets the real geometry.
    resize(20, 180);
    m_repeat.setInterval(repeatInterval);
    connect(&m_repeat, &QTimer::timeout, this, &TPictureScrollBar::RepeatTick);
}

void TPictureScrollBar::UpdateScrollBar()
{
    // While dragging, the thumb keeps the mouse's place. LayingOut makes a nested call during the
    // layout return at once.
    if (m_dragging || LayingOut)
        return;
    LayingOut = true;
    BeforeLayout();
    TScrollBarMetrics m;
    m.ViewHeight = m_view->height();
    m.ItemHeight = ItemHeight();
    m.ContentHeight = ContentHeight();
    m.Scrolled = Scrolled();
    m.AtEnd = AtEnd();
    m.Up = m_pictures->Get(spUpArrow, psNormal).size();
    m.Down = m_pictures->Get(spDownArrow, psNormal).size();
    m.ThumbTop = m_pictures->Get(spThumbTop, psNormal).size();
    m.ThumbMiddle = m_pictures->Get(spThumbMiddle, psNormal).size();
    m.ThumbBottom = m_pictures->Get(spThumbBottom, psNormal).size();
    m_geometry = ComputeScrollBarGeometry(m);
    if (m_geometry.Visible) {
        setGeometry(m_view->width() - m_geometry.Width, 0, m_geometry.Width, m_view->height());
        show();
    } else {
        hide();
    }
    // The scrolled control gets the view's full width when the bar is hidden.
    PlaceInner(m_view->width() - (m_geometry.Visible ? m_geometry.Width : 0));
    update();
    LayingOut = false;
}

void TPictureScrollBar::RelayoutDuringDrag()
{
    // Clears the drag flag for this one layout only, so the drag goes on afterwards.
    const bool dragging = m_dragging;
    m_dragging = false;
    UpdateScrollBar();
    m_dragging = dragging;
}

void TPictureScrollBar::RetakePictures()
{
    UpdateScrollBar();
}

bool TPictureScrollBar::Wheel(int direction)
{
    // The relayout after the step makes the thumb show the new position.
    const bool moved = LineStep(direction);
    UpdateScrollBar();
    return moved;
}

TScrollPart TPictureScrollBar::PartAt(const QPoint& p) const
{
    const TScrollBarGeometry& g = m_geometry;
    // Order matters where parts overlap: arrows win over the thumb and the thumb over the track.
    // spPartCount means the point is outside the bar.
    if (g.Up.contains(p))
        return spUpArrow;
    if (g.Down.contains(p))
        return spDownArrow;
    if (g.ThumbVisible && (g.ThumbTop.contains(p) || g.ThumbMiddle.contains(p) || g.ThumbBottom.contains(p)))
        return spThumbTop;  // the three thumb parts act as one
    return g.Background.contains(p) ? spTrack : spPartCount;
}

void TPictureScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TScrollBarGeometry& g = m_geometry;
    auto stateOf = [&](TScrollPart part) {
        // The three thumb pieces share one pressed and hover state under spThumbTop, and a drag
        // shows them pressed.
        const TScrollPart hit = part == spThumbMiddle || part == spThumbBottom ? spThumbTop : part;
        if (hit == m_pressedPart || (hit == spThumbTop && m_dragging))
            return psDown;
        return hit == m_hoverPart ? psHover : psNormal;
    };
    auto draw = [&](TScrollPart part, const QRect& r) {
        const QImage& img = m_pictures->Get(part, stateOf(part));
        if (r.isEmpty() || img.isNull())
            return;
        // The arrows are drawn transparent: the track shows through their key colour.
        painter.drawImage(r, part == spUpArrow || part == spDownArrow ? WithoutKeyColor(img) : img);
    };
    // The track goes first so the arrows and thumb are drawn over it.
    draw(spTrack, g.Background);
    draw(spUpArrow, g.Up);
    draw(spDownArrow, g.Down);
    if (g.ThumbVisible) {
        draw(spThumbTop, g.ThumbTop);
        draw(spThumbMiddle, g.ThumbMiddle);
        draw(spThumbBottom, g.ThumbBottom);
    }
}

void TPictureScrollBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    const TScrollPart part = PartAt(p);
    if (part == spPartCount)
        return;
    if (part == spThumbTop) {
        // m_downY keeps the grab point within the thumb, so later moves keep that point under the
        // pointer.
        m_dragging = true;
        m_downY = p.y() - m_geometry.ThumbTop.top();
        m_accumulated = 0;
        update();
        return;
    }
    m_pressedPart = part;
    m_pressY = p.y();
    update();
    if (part == spTrack) {
        // A press next to the thumb does nothing.
        const TScrollBarGeometry& g = m_geometry;
        // The dead zone reaches 10 pixels beyond each end of the thumb. The track still paints
        // pressed until the release.
        if (g.ThumbTop.top() - 10 < m_pressY && m_pressY < g.ThumbBottom.bottom() + 1 + 10)
            return;
    }
    // One step at once; holding repeats after ten quiet ticks.
    m_iteration = 0;
    m_repeat.start();
    Step();
}

void TPictureScrollBar::RepeatTick()
{
    // Ticks 1 to 10 only count; each tick from the eleventh on steps once.
    ++m_iteration;
    if (m_iteration > 10)
        Step();
}

void TPictureScrollBar::Step()
{
    bool goOn = true;
    if (m_pressedPart == spUpArrow || m_pressedPart == spDownArrow) {
        goOn = LineStep(m_pressedPart == spUpArrow ? -1 : 1);
    } else if (m_pressedPart == spTrack) {
        const TScrollBarGeometry& g = m_geometry;
        // A track press pages toward the pressed point. Once the thumb reaches the pointer neither
        // branch runs, so the repeat goes on without moving.
        if (m_pressY < g.ThumbTop.top())
            goOn = PageStep(-1);
        else if (m_pressY > g.ThumbBottom.bottom())
            goOn = PageStep(1);
    }
    UpdateScrollBar();
    // A step that moved nothing stops the repeat at once.
    if (!goOn)
        m_repeat.stop();
}

void TPictureScrollBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_repeat.stop();
    m_pressedPart = spPartCount;
    if (m_dragging) {
        // Ending the drag relayouts, so the thumb snaps to the real scroll position.
        m_dragging = false;
        UpdateScrollBar();
    }
    update();
}

void TPictureScrollBar::MoveThumbTo(int top)
{
    TScrollBarGeometry& g = m_geometry;
    // The thumb top stays within its travel, and all three pieces move together.
    top = std::clamp(top, g.ThumbMinY(), g.ThumbMinY() + g.Free);
    const int d = top - g.ThumbTop.top();
    g.ThumbTop.translate(0, d);
    g.ThumbMiddle.translate(0, d);
    g.ThumbBottom.translate(0, d);
}

void TPictureScrollBar::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (!m_dragging) {
        const TScrollPart hover = PartAt(p);
        if (hover != m_hoverPart) {
            m_hoverPart = hover;
            update();
        }
        return;
    }
    // d is how far the grab point must move. It is added to the running total even when the clamp
    // stops the thumb.
    const int d = p.y() - m_geometry.ThumbTop.top() - m_downY;
    m_accumulated += d;
    MoveThumbTo(m_geometry.ThumbTop.top() + d);
    update();
    const int pixels = m_geometry.PixelsForTravel(m_accumulated, m_view->height());
    // Content moves only in steps of at least one row. With rows of 35, free 120 and 825
    // scrollable pixels, a total of 5 stands for about 34 and waits, while 6 stands for about 41
    // and scrolls.
    if (std::abs(pixels) < ItemHeight() || pixels == 0)
        return;
    m_accumulated = 0;
    DragBy(pixels);
}

void TPictureScrollBar::leaveEvent(QEvent*)
{
    m_hoverPart = spPartCount;
    update();
}
