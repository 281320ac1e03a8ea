#pragma once
// One web page the server defines as a tab of the main window's work area.
// Handed over by value with the web-tab event; the engine keeps none.
#include <QString>

class TClientSettings;

struct TWebTabRecord {
    QString Caption;       // also the tab's hint
    QString IconFileName;  // without folder; fetched into DownloadFiles
    QString Method;        // "get" or "post", compared without regard to case
    QString PostFields;    // comma-separated name=value pairs
    QString URL;

    // The current user's DownloadFiles folder followed by IconFileName.
    QString GetIconFileName(const TClientSettings& settings) const;
};
