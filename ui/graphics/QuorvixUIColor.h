#pragma once
// The colour-change contract shared by every recolourable form and control:
// each keeps the lightness of its colours and pixels and takes the hue and
// saturation of one main colour.
#include "platform/graphics/ColorChange.h"

class IQuorvixUIColor {
public:
    virtual ~IQuorvixUIColor() = default;
    virtual void ChangeColor(TColor color) = 0;
};
