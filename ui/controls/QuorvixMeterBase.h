#pragma once
// What the peak meter and the track bar share: the range, the level shown as
// a three-colour bar with a white grid, the colours and their recolouring.
#include "ui/controls/Panel.h"
#include "ui/graphics/QuorvixUIColor.h"

class TQuorvixMeterBase : public TPanel, public IQuorvixUIColor {
    Q_OBJECT
public:
    explicit TQuorvixMeterBase(QWidget* parent = nullptr);

    int MaxValue() const { return fMaxValue; }
    void SetMaxValue(int v) { fMaxValue = v; update(); }
    int MinValue() const { return fMinValue; }
    void SetMinValue(int v) { fMinValue = v; update(); }
    int PeakValue() const { return fPeakValue; }
    // Ignored while the control is disabled.
    void SetPeakValue(int v);
    int PeekGridWidth() const { return fPeekGridWidth; }
    void SetPeekGridWidth(int v) { fPeekGridWidth = v; update(); }
    TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(TColor c) { fBorderColor = c; update(); }
    TColor BarColor() const { return fBarColor; }
    void SetBarColor(TColor c) { fBarColor = c; update(); }
    TColor PeekColor() const { return fPeekColor; }
    void SetPeekColor(TColor c) { fPeekColor = c; update(); }
    TColor PeekMiddleColor() const { return fPeekMiddleColor; }
    void SetPeekMiddleColor(TColor c) { fPeekMiddleColor = c; update(); }
    TColor PeekHighColor() const { return fPeekHighColor; }
    void SetPeekHighColor(TColor c) { fPeekHighColor = c; update(); }

    void ChangeColor(TColor color) override;

    // Right end of the level bar at the current size and level.
    int BarEnd() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;
    // A rectangle drawn the toolkit's way: outline in pen, inside in brush,
    // right and bottom edges exclusive.
    static void Rectangle(QPainter& p, int x1, int y1, int x2, int y2, TColor pen, TColor brush);

private:
    int fMaxValue = 65535;
    int fMinValue = 0;
    int fPeakValue = 0;
    int fPeekGridWidth = 3;
    TColor fBorderColor = 0xBBBBBB;
    TColor fBarColor = 0xF0F0F0;
    TColor fPeekColor = 0x00FF00;
    TColor fPeekMiddleColor = 0x00FFFF;
    TColor fPeekHighColor = 0x0000FF;
};
