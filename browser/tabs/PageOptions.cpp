/*
 * Builds a page's switches by reading each one from the config file, one table row per switch
 * giving its section, key and the member it fills.
 */
#include "PageOptions.h"

#include "suite/links/GXUtils.h"

TPageOptions LoadPageOptions(const QString& configFile)
{
    static const struct {
        const char* section;
        const char* key;
        // A pointer to the bool member of TPageOptions the row fills.
        bool TPageOptions::*field;
    } kSwitches[] = {
        {"WebShare", "default", &TPageOptions::ShareMode},
        {"WebNavStyle", "default", &TPageOptions::PrivateMode},
        {"WebContext", "KillPopWin", &TPageOptions::BlockPopups},
        {"WebContext", "KillFlyWin", &TPageOptions::BlockFloatAds},
        {"WebElement", "NoBgSound", &TPageOptions::NoBackgroundSounds},
        {"WebElement", "NoImages", &TPageOptions::NoImages},
        {"WebElement", "NoVideo", &TPageOptions::NoVideos},
        {"WebElement", "NoExeScript", &TPageOptions::NoScripts},
        {"WebElement", "NoDownActiveX", &TPageOptions::NoActiveXDownload},
        {"WebElement", "NoExeActiveX", &TPageOptions::NoActiveXRun},
        {"WebElement", "NOExeJava", &TPageOptions::NoJava},
        {"OtherCon", "ShowWebIcon", &TPageOptions::ShowSiteIcons},
    };
    TPageOptions o;
    for (const auto& s : kSwitches)
        o.*s.field = ReadIniBool(configFile, QString::fromLatin1(s.section), QString::fromLatin1(s.key), o.*s.field);
    return o;
}
