#pragma once
// Per-page switches, loaded from Extensions/Config at start; a page copies
// them once when it is created.
#include <QString>

struct TPageOptions {
    bool ShareMode = true;            // WebShare / default
    bool PrivateMode = false;         // WebNavStyle / default
    bool BlockPopups = false;         // WebContext / KillPopWin
    bool BlockFloatAds = false;       // WebContext / KillFlyWin
    bool NoBackgroundSounds = false;  // WebElement / NoBgSound
    bool NoImages = false;            // WebElement / NoImages
    bool NoVideos = false;            // WebElement / NoVideo
    bool NoScripts = false;           // WebElement / NoExeScript
    bool NoActiveXDownload = false;   // WebElement / NoDownActiveX
    bool NoActiveXRun = false;        // WebElement / NoExeActiveX
    bool NoJava = false;              // WebElement / NOExeJava
    bool ShowSiteIcons = true;        // OtherCon / ShowWebIcon
};

// Reads the switches from the browser's Config file (defaults where a key is missing).
TPageOptions LoadPageOptions(const QString& configFile);
