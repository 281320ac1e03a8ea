#pragma once
// The application's hint window: the platform's hint text inside a black
// one-pixel frame of the window's full size.
#include <QLabel>

class TSingleBorderHintWindow : public QLabel {
    Q_OBJECT
public:
    explicit TSingleBorderHintWindow(QWidget* parent = nullptr);

    // Shows text with its top-left corner at globalPos, moved inside the screen.
    void ActivateHint(const QPoint& globalPos, const QString& text);

    // Makes this class the application's hint window: while owner lives,
    // every hint (tool tip) of the program is shown in one window of this
    // class instead of Qt's own. A second call changes nothing.
    static void UseForApplicationHints(QObject* owner);
    // The application's hint window once hints use it, else null.
    static TSingleBorderHintWindow* ApplicationHint();

protected:
    void paintEvent(QPaintEvent*) override;
};
