// TTalkingForm: the window's colour.
#include "chat/calls/VideoForm.h"
#include "chat/talking/TalkingForm.h"

void TTalkingForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    fWindowColor = color;
    if (TVideoForm* form = VideoForm())
        form->ChangeColor(color);
}
