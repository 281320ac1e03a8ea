#pragma once
// The application's hint window: the platform's hint text inside a black
// one-pixel frame of the window's full size.
#include <QLabel>

class TSingleBorderHintWindow : public QLabel {
    Q_OBJECT
public:
    explicit TSingleBorderHintWindow(QWidget* parent = nullptr);

    // Shows text with its top-left corner at globalPos.
    void ActivateHint(const QPoint& globalPos, const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
};
