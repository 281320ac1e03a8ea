#pragma once
// What the toasts, system-message windows, hover card and the history and
// face windows need of the main window. The main window implements it; the
// windows hold it without owning it.
#include "platform/graphics/ColorChange.h"

#include <QRect>
#include <QString>

class QWidget;
class TQuorvixClient;

class INoticeHost {
public:
    virtual ~INoticeHost() = default;

    virtual TQuorvixClient* Client() = 0;
    virtual QString ProgramFolder() = 0;
    // The main window's skin name; windows take it with "MainForm" removed.
    virtual QString SkinName() = 0;
    virtual TColor UIColor() = 0;
    // The main window itself (owner of toasts and the card), may be null.
    virtual QWidget* HostWindow() { return nullptr; }

    // Whether the friend list was built after the latest login: no toast before.
    virtual bool FriendListBuilt() { return true; }
    // StyleConfig.XML ShowGIFInMailForm.
    virtual bool ShowGIFInMailForm() { return false; }
    // Opens the chat window with a contact.
    virtual void OpenTalkingForm(const QString& login) { (void)login; }
    // Opens the options dialog on its hints-and-sounds page.
    virtual void ShowHintOptions() {}

    // Opens an address in the companion browser: copy-data 9030 to a running
    // browser, else the browser is started with it.
    virtual void OpenInBrowser(const QString& url);
    // The primary screen's work area.
    virtual QRect WorkArea();
};

// The skin name a window of the chat windows takes: "MainForm" removed.
QString ChildSkinName(const QString& mainSkinName);
