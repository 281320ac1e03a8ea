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
};
