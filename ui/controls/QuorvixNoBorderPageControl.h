#pragma once
// Pages that fill the whole control, with no tabs and no border, switched
// from code.
#include <QStackedWidget>

class TQuorvixNoBorderPageControl : public QStackedWidget {
    Q_OBJECT
public:
    explicit TQuorvixNoBorderPageControl(QWidget* parent = nullptr) : QStackedWidget(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setContentsMargins(0, 0, 0, 0);
    }
};
