#pragma once
// The main window is dragged by the backgrounds of its panels as by its
// caption: a left press there starts the window system's move, or, where the
// window system offers none, the window follows the mouse until the release.
// A maximised window stays where it is.
#include <QObject>
#include <QPoint>
#include <initializer_list>

class QWidget;

class TBackgroundDrag : public QObject {
public:
    // Owned by window; backgrounds are children of it.
    TBackgroundDrag(QWidget* window, std::initializer_list<QWidget*> backgrounds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* fWindow;
    bool fFollowing = false;
    QPoint fPressOffset;  // the pressed point in the window's frame
};
