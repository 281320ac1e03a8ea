#pragma once
// The colour map of a pop-up menu: the skin's form colour behind the items,
// the selection and the frame tinted by a window's colour.
#include "platform/graphics/ColorChange.h"

class QFont;
class QMenu;

void ApplyPopupMenuColors(QMenu* menu, TColor formColor, TColor color, const QFont& font);
// The colours it uses, for whoever draws alike.
QColor PopupMenuSelectedColor(TColor color);
QColor PopupMenuFrameColor(TColor color);
