#pragma once
// The plain level meter.
#include "ui/controls/QuorvixMeterBase.h"

class TQuorvixPeakControl : public TQuorvixMeterBase {
    Q_OBJECT
public:
    explicit TQuorvixPeakControl(QWidget* parent = nullptr) : TQuorvixMeterBase(parent) {}

    // A meter has no thumb: the width always reads 0 and writing it only repaints.
    int PeakWidth() const { return 0; }
    void SetPeakWidth(int) { update(); }
};
