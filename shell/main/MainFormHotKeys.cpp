// The two global hot keys of the main window: bring up waiting messages or
// the window, and start a screen capture; and the user's style settings that
// the login applies after reading them.
#include "MainForm.h"
#include "MainFormChatHost.h"
#include "UnreadMessages.h"

#include "chat/ChatWindows.h"

#include "platform/Logs.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/UserSettings.h"
#include "shell/util/ShellUtils.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QApplication>
#include <QMessageBox>

void TMainForm::BuildHotKeys()
{
    ViewMsgHotKey = new TQXHotKey(this);
    ViewMsgHotKey->setObjectName(QStringLiteral("ViewMsgHotKey"));
    ViewMsgHotKey->OnHotKey = [this](TQXHotKey*) { ViewMsgHotKeyPressed(); };
    ScreenHotKey = new TQXHotKey(this);
    ScreenHotKey->setObjectName(QStringLiteral("ScreenHotKey"));
    ScreenHotKey->OnHotKey = [this](TQXHotKey*) { ScreenHotKeyPressed(); };
}

void TMainForm::ApplyUserStyle()
{
    ShowGIFInMailForm = UserConfig->Style.ShowGIFInMailForm;
    // A box still open from an earlier login says the same again: it goes.
    for (QMessageBox* old : findChildren<QMessageBox*>(QStringLiteral("HotKeyConflictBox"), Qt::FindDirectChildrenOnly))
        delete old;
    ShowHotKeyConflicts(ApplyStyleHotKeys(UserConfig->Style, *ViewMsgHotKey, *ScreenHotKey));
}

void TMainForm::ShowHotKeyConflicts(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    // One box at a time, in front: the next one opens when this one is answered.
    // It only informs, so it blocks no window: messages and calls go on.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), texts.first(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("HotKeyConflictBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    const QStringList rest = texts.mid(1);
    connect(box, &QDialog::finished, this, [this, rest] { ShowHotKeyConflicts(rest); });
    box->show();
    box->raise();
}

void TMainForm::ViewMsgHotKeyPressed()
{
    // Waiting messages or a hidden window: what a double click on the tray does.
    if (!fChatHost->Unread().Empty() || MainFormHidden || !isVisible()) {
        fChatHost->TrayIconDblClick();
        return;
    }
    if (QApplication::activeWindow() == this)
        close();  // hides to the tray
    else
        ForceForegroundWindow(this);
}

void TMainForm::ScreenHotKeyPressed()
{
    // The capture belongs to the chat side: the last active chat window gets the picture.
    fChatWindows.OpenScreenCapture();
}
