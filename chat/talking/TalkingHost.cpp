#include "chat/talking/TalkingHost.h"

#include "shell/links/GXProcessMessages.h"

void ITalkingHost::OpenInBrowser(const QString& url)
{
    OpenAddressInBrowser(GetAppFolder(), url);
}
