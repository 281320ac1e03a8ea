#pragma once
// A vertical scroll bar drawn from pictures (arrows, a three-piece thumb and a
// track) so that it follows the skin and the main colour. The geometry is a
// pure function; the widget paints its parts and turns presses, holds and
// drags into steps of the control it scrolls. Subclasses say what "one line",
// "one page" and "a drag of n pixels" mean for that control.
#include "ui/contacts/ScrollBarPictures.h"
#include <QRect>
#include <QTimer>
#include <QWidget>

struct TScrollBarMetrics {
    int ViewHeight = 0;
    int ItemHeight = 1;
    int ContentHeight = 0;   // pixels of all content
    int Scrolled = 0;        // pixels scrolled out above the view
    bool AtEnd = false;      // scrolled to the end (the tree puts the thumb at the bottom then)
    QSize Up, Down, ThumbTop, ThumbMiddle, ThumbBottom;  // sizes of the Normal pictures
};

struct TScrollBarGeometry {
    bool Visible = false;
    bool ThumbVisible = false;
    int Width = 0;
    int ContentHeight = 0;   // after the partial-row allowance
    int Track = 0;
    int Free = 0;            // travel of the thumb top; 0 when the thumb cannot move
    QRect Up, Down, ThumbTop, ThumbMiddle, ThumbBottom, Background;

    int ThumbMinY() const { return Up.height() + 1; }
    // Content pixels that a thumb travel of `travel` pixels stands for.
    int PixelsForTravel(double travel, int viewHeight) const;
};

TScrollBarGeometry ComputeScrollBarGeometry(const TScrollBarMetrics& m);

class TPictureScrollBar : public QWidget {
    Q_OBJECT
public:
    TPictureScrollBar(QWidget* view, const TScrollBarPictures* pictures, int repeatInterval);

    // Lays the bar out for the current content and position; also sizes the
    // scrolled control beside it.
    void UpdateScrollBar();
    // The view has recoloured its pictures: take them again.
    void RetakePictures();

    const TScrollBarGeometry& Geometry() const { return m_geometry; }
    bool Dragging() const { return m_dragging; }
    bool Pressed() const { return m_repeat.isActive(); }
    bool LayingOut = false;  // set: the bar stays inert

    // Wheel on the scrolled control: one line; false when nothing moved.
    bool Wheel(int direction);

protected:
    virtual int ContentHeight() const = 0;
    virtual int ItemHeight() const = 0;
    virtual int Scrolled() const = 0;
    virtual bool AtEnd() const { return false; }
    virtual void BeforeLayout() {}
    virtual void PlaceInner(int width) = 0;  // the scrolled control's width
    // One step; false ends a held button's repeat at once.
    virtual bool LineStep(int direction) = 0;
    virtual bool PageStep(int direction) = 0;
    // A drag of the thumb stands for `pixels` of content (at least one row).
    virtual void DragBy(int pixels) = 0;

    QWidget* View() const { return m_view; }
    // Re-places the thumb from the scroll position in the middle of a drag.
    void RelayoutDuringDrag();

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    TScrollPart PartAt(const QPoint& p) const;
    void RepeatTick();
    void Step();
    void MoveThumbTo(int top);

    QWidget* m_view;
    const TScrollBarPictures* m_pictures;
    TScrollBarGeometry m_geometry;
    QTimer m_repeat;
    int m_iteration = 0;
    TScrollPart m_pressedPart = spPartCount;
    TScrollPart m_hoverPart = spPartCount;
    int m_pressY = 0;
    bool m_dragging = false;
    int m_downY = 0;
    double m_accumulated = 0;
};
