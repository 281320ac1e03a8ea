#pragma once
// A panel drawn as a rounded rectangle in two colours.
#include "ui/graphics/QuorvixUIColor.h"

#include <QFrame>

class TQuorvixRoundBorderPanel : public QFrame, public IQuorvixUIColor {
    Q_OBJECT
public:
    explicit TQuorvixRoundBorderPanel(QWidget* parent = nullptr);

    TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(TColor c) { fBorderColor = c; update(); }
    TColor BackColor() const { return fBackColor; }
    void SetBackColor(TColor c) { fBackColor = c; update(); }
    int RoundValue() const { return fRoundValue; }
    void SetRoundValue(int v) { fRoundValue = v; update(); }

    // Also what the colour-change interface reaches for a user card.
    void ChangeColor(TColor color) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TColor fBorderColor = clBlack;
    TColor fBackColor = clWhite;
    int fRoundValue = 6;
};
