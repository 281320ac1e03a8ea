#pragma once
// The skin's faces of the push buttons: the left, middle and right slices of
// each state (normal, hover, down, disabled, focused) drawn by the installed
// skin as Images/Button<Slice><State>.bmp beside the skins folder, tinted by
// the window colour. Every skinned window gives its buttons their faces
// through here (TQuorvixSkinForm does it when it is recoloured or shown).
#include "platform/graphics/ColorChange.h"

#include <QString>

class QWidget;
class TQuorvixButton;

namespace ButtonFaces {

// The name of one slice picture of a sliced control, e.g. "ButtonLeftNormal.bmp"
// for control "Button", slice 0 (left, middle, right) and state 0 (normal,
// hover, down, disabled, focused).
QString SlicePictureName(const char* control, int slice, int state);

// The folder of the button pictures: "Images" beside the skins folder.
QString PicturesFolder();

// Gives the button the skin's faces tinted by color (clNone: as the skin
// draws them). A skin without the pictures leaves the button as it was and
// returns false.
bool GiveSkinFaces(TQuorvixButton& button, TColor color);

// The same for every push button of window, leaving out those of windows
// inside it; facelessOnly leaves buttons that already have faces alone.
void GiveSkinFacesToButtons(QWidget& window, TColor color, bool facelessOnly = false);

}  // namespace ButtonFaces
