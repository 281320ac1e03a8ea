#pragma once
// The window's own title bar: icon (opens our system menu), title text cut to
// the width, caption buttons; a left drag moves the window and a double
// click toggles maximized.
#include <QColor>
#include <QImage>
#include <QWidget>

class QMenu;
class QToolButton;

class TGXTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TGXTitleBar(QWidget* window);
    QColor Tint;  // the skin's main colour; invalid: the built-in blue

    void SetTitle(const QString& windowText, const QString& version);
    QString ShownText() const;
    QMenu* SystemMenu() const { return fSystemMenu; }
    QToolButton *tbarMin, *tbarState, *tbarClose;
    QImage Background;  // the skin's title-row picture, stretched; a plain gradient without one
    int ButtonsWidth = 90;  // what the buttons at the right take from the title text

signals:
    void ToggleMaximized();
    void CloseRequested();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* fWindow;
    QMenu* fSystemMenu;
    QString fText, fVersion;
};

// Starts a system move of the window unless it is maximized.
void StartWindowDrag(QWidget* window);
// Right-edge sizing of the frameless window: true when pos (window coordinates)
// is in the zone; a left press there starts a system resize.
bool HandleRightEdgeSizing(QWidget* window, Qt::MouseButtons buttons, const QPoint& pos, int margin, bool pressed);
