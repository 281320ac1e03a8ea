#pragma once
// The user's SafeConfig.XML: which incoming files are refused, links in
// messages, history in new chat windows, saving of messages.
#include "suite/config/ConfigDocument.h"

#include <cstdint>

class TSafeConfig {
public:
    static const QString FileName;  // "SafeConfig.XML"

    explicit TSafeConfig(TConfigFolders folders) : fFolders(std::move(folders)) {}
    void SetFolders(const TConfigFolders& folders) { fFolders = folders; }

    std::uint8_t RecvFileSafeLevel = 0;
    bool AllowURL = false;
    bool ShowHistoryInNewWindow = false;
    bool AutoSaveMessage = false;

    void LoadSafeConfig();
    void SaveSafeConfig();

    // Level 0 refuses every file, 1 files ending ".EXE" or ".COM" in any
    // letter case, any other level none; pictures sent in chat are never refused.
    static bool RefusesFile(std::uint8_t level, const QString& fileName, bool isChatPicture = false);

private:
    TConfigFolders fFolders;
};
