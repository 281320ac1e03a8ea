// The preview of recent history a new window shows.
#include "chat/talking/TalkingForm.h"

void TTalkingForm::ShowRecentHistory()
{
    if (!fHost->Settings().ShowHistoryInNewWindow || !fHost->History())
        return;
}
