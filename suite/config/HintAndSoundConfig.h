#pragma once
// The user's HintAndSoundConfig.XML: notices and sounds for contacts coming
// and going and for arriving messages.
#include "suite/config/ConfigDocument.h"

class THintAndSoundConfig {
public:
    static const QString FileName;  // "HintAndSoundConfig.XML"

    explicit THintAndSoundConfig(TConfigFolders folders) : fFolders(std::move(folders)) {}
    void SetFolders(const TConfigFolders& folders) { fFolders = folders; }

    bool FlashCaptionOnOnline = true;  // on from the window's creation
    bool ShowHintOnOnline = false;
    bool ShowHintOnOffline = false;
    bool DontShowHintOnBusy = false;
    bool PlaySoundOnOnline = false;
    bool PlaySoundOnOffline = false;
    bool PlaySoundOnGetMessage = false;
    bool PlaySoundOnGetSystemMessage = false;
    bool FlashImageOnGetMessage = false;
    QString OnlineSoundFile;
    QString OfflineSoundFile;
    QString GetMessageSoundFile;
    QString GetSystemMessageSoundFile;

    // Reads all flags, then the four files; a file path beginning "Sound"
    // (any letter case) is completed with the program folder.
    void LoadHintAndSoundConfig();
    // Writes all Value attributes, then the four files as held.
    void SaveHintAndSoundConfig();

    static QString CompleteSoundPath(const QString& programFolder, const QString& path);
    // The file a stored sound path names: "\" read as "/", each part matched
    // without regard to letter case; empty when there is none.
    static QString FindSoundFile(const QString& path);

private:
    TConfigFolders fFolders;
};
