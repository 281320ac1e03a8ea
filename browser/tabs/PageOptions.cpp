#include "PageOptions.h"

#include "shell/links/GXUtils.h"

TPageOptions LoadPageOptions(const QString& configFile)
{
    TPageOptions o;
    auto b = [&](const char* section, const char* key, bool def) {
        return ReadIniBool(configFile, QString::fromLatin1(section), QString::fromLatin1(key), def);
    };
    o.ShareMode = b("WebShare", "default", o.ShareMode);
    o.PrivateMode = b("WebNavStyle", "default", o.PrivateMode);
    o.BlockPopups = b("WebContext", "KillPopWin", o.BlockPopups);
    o.BlockFloatAds = b("WebContext", "KillFlyWin", o.BlockFloatAds);
    o.NoBackgroundSounds = b("WebElement", "NoBgSound", o.NoBackgroundSounds);
    o.NoImages = b("WebElement", "NoImages", o.NoImages);
    o.NoVideos = b("WebElement", "NoVideo", o.NoVideos);
    o.NoScripts = b("WebElement", "NoExeScript", o.NoScripts);
    o.NoActiveXDownload = b("WebElement", "NoDownActiveX", o.NoActiveXDownload);
    o.NoActiveXRun = b("WebElement", "NoExeActiveX", o.NoActiveXRun);
    o.NoJava = b("WebElement", "NOExeJava", o.NoJava);
    o.ShowSiteIcons = b("OtherCon", "ShowWebIcon", o.ShowSiteIcons);
    return o;
}
