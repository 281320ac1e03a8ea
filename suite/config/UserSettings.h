#pragma once
// The per-user settings files the main window reads when the friend list
// arrives, in the login's order, each with the rebuild-once rule of
// LoadUserConfig; and the hot keys set from them.
#include "suite/config/FacesConfig.h"
#include "suite/config/GroupConfig.h"
#include "suite/config/HintAndSoundConfig.h"
#include "suite/config/ReceiveFileConfig.h"
#include "suite/config/SafeConfig.h"
#include "suite/config/StyleConfig.h"

#include <QStringList>

class TQXHotKey;

class TUserSettings {
public:
    explicit TUserSettings(const QString& programFolder);

    // The user folder of the login (with a trailing '/'); every file's
    // reader and writer follows it.
    void SetUserFolder(const QString& userFolder);
    const TConfigFolders& Folders() const { return fFolders; }

    TStyleConfig Style;
    THintAndSoundConfig HintAndSound;
    TReceiveFileConfig ReceiveFile;
    TSafeConfig Safe;
    TFacesConfig Faces;
    TGroupConfig Group;

    // StyleConfig, HintAndSoundConfig, ReceiveFileConfig, SafeConfig and
    // FacesConfig, in this order. afterStyle runs once the style is read
    // (the window applies skin and colour there). A user file that fails is
    // set aside and read once more from the template; a second failure, or a
    // fault in a program-folder file, throws ESettingsError.
    void LoadUserSettings(bool enterpriseMode, const std::function<void()>& afterStyle = {});

private:
    TConfigFolders fFolders;
};

// The login's step for the two hot keys: each takes its key from the style,
// is enabled when the key is not 0, and a refused one gives its conflict
// text. None where the desktop has no global hot keys (logged once instead).
QStringList ApplyStyleHotKeys(const TStyleConfig& style, TQXHotKey& viewMsgHotKey, TQXHotKey& screenHotKey);
