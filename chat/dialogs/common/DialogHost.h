#pragma once
// What the contact and team dialogs need of the main window: the engine, the
// look (skin and colour), the program folder, the captions of its contact
// lists and the windows it opens for them. The main window implements it; a
// test plays it for each messenger of one process. Dialogs hold it without
// owning it.
#include "platform/graphics/ColorChange.h"

#include <QString>
#include <QStringList>

class QWidget;
class TQuorvixClient;
class TQXHotKey;
class TUserSettings;

class IDialogHost {
public:
    virtual ~IDialogHost() = default;

    virtual TQuorvixClient& Client() = 0;
    // The main window, owner of the dialogs that have one; may be null.
    virtual QWidget* HostWindow() = 0;
    virtual QString ProgramFolder() = 0;
    // The main window's skin name; dialogs take it with "MainForm" removed.
    virtual QString SkinName() = 0;
    virtual TColor UIColor() = 0;
    // The captions of the main window's own lists (friends, strangers,
    // blacklist, recent contacts, teams, search results): no group may take them.
    virtual QStringList ReservedGroupNames() = 0;
    // Whether the contact list shows friend groups, and the caption of its
    // strangers list.
    virtual bool ShowGroups() { return true; }
    virtual QString StrangersCaption() { return QStringLiteral("陌生人"); }
    // The profile window of a login.
    virtual void ShowUserInformation(const QString& login) = 0;

    // ---- The main window's own settings, edited by the options dialog ----
    // The login's settings files as the main window holds them; null until
    // they are read after the friend list (and for a host without them).
    virtual TUserSettings* UserSettings() { return nullptr; }
    // After the dialog changed or saved UserSettings(): the main window
    // takes the new values into the copies its windows work from.
    virtual void UserSettingsChanged() {}
    virtual bool ShowMainFormOnStart() { return true; }
    // Stores the value and writes DefaultConfig.XML; throws ESettingsError.
    virtual void SetShowMainFormOnStart(bool) {}
    // The main window's two global hot keys; null for a host without them.
    virtual TQXHotKey* ViewMsgHotKey() { return nullptr; }
    virtual TQXHotKey* ScreenHotKey() { return nullptr; }
    // Deletes the resume files (".DATA", then ".RSUM") of the cache folder.
    virtual void ClearCacheFolder(const QString& folder) { (void)folder; }
    // Plays a wave file without waiting; a missing file is silent.
    virtual void PlaySoundFile(const QString& fileName) { (void)fileName; }
};
