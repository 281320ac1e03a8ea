#pragma once
// The user's StyleConfig.XML: view choices, chat-window flags and hot keys.
// The program folder's copy is the template and holds the default colour.
#include "suite/config/ConfigDocument.h"

class TStyleConfig {
public:
    static const QString FileName;  // "StyleConfig.XML"

    explicit TStyleConfig(TConfigFolders folders) : fFolders(std::move(folders)) {}
    void SetFolders(const TConfigFolders& folders) { fFolders = folders; }

    // Values before any file is read are those of a new main window.
    QString SkinName;
    int UIMainColor = 0;
    bool ShowTree = false;
    int LVStyle = 1;         // 0 big, 1 middle, 2 small head images, 3 none
    int LVCaptionStyle = 0;  // 0 display name, 1 login, 2 both
    bool ShowStrangers = false;
    bool ShowBlacklists = false;
    bool ShowTeams = false;
    bool ShowLatests = false;
    bool ShowGIFInMailForm = false;
    bool ShowGIFInTalkingForm = false;
    bool TalkingFormAlwaysOnTop = false;
    bool CtrlEnterSendMessage = false;
    int ViewMsgHotKey = 0;  // 16-bit shortcut codes; 0 is no hot key
    int ScreenHotKey = 0;
    bool ShowShareComment = false;

    // Reads every value in the file's order. A file without ShowTree gains one
    // ("true", saved at once). In enterprise mode the tree flag is off, the
    // strangers and blacklist are hidden and a head-image style other than 3
    // becomes 2 (also when the tree is on). Throws ESettingsError; values read
    // before the fault stay.
    void LoadStyleConfig(bool enterpriseMode);
    // The view settings, in the file's order; nothing saved on a fault.
    void SaveStyleConfig();
    // The hot keys and ShowShareComment; does nothing while the user has no file.
    void SaveHotKeyConfig();

    // The default colour: UIMainColor of the program folder's template.
    int DefaultUIMainColor() const;

private:
    TConfigFolders fFolders;
};
