#include "chat/talking/TalkingHost.h"

#include "shell/links/GXProcessMessages.h"

void ITalkingHost::OpenInBrowser(const QString& url)
{
    const TWindowHandle browser = FindBrowserWindow();
    if (!browser.isEmpty())
        SendCopyData(browser, CopyDataOpenUrlFront, url);
    else
        RunBrowserWithParams(url);
}
