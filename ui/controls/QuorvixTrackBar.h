#pragma once
// The level meter with a draggable thumb that sets a value.
#include "ui/controls/QuorvixMeterBase.h"

#include <functional>

class TQuorvixTrackBar : public TQuorvixMeterBase {
    Q_OBJECT
public:
    explicit TQuorvixTrackBar(QWidget* parent = nullptr);

    int PeakWidth() const;
    void SetPeakWidth(int value);
    int Position() const { return fPosition; }
    // Stores the value first, so OnChange sees the new position.
    void SetPosition(int value);

    void ChangeColor(TColor color) override;

    QWidget* Thumb() const { return fThumb; }
    // Left edge of the thumb for the current position.
    int ThumbLeft() const;

    std::function<void(QObject* sender)> OnChange;

protected:
    void DoChange();
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateThumbColors();

    QWidget* fThumb;
    int fPosition = 0;
    bool fDragging = false;
    int fDragOriginX = -1;
};
