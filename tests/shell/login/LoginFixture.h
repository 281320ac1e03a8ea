#pragma once
// A main window on a temporary install tree whose HostConfig points at a
// stand-in web service; the messaging server and the web service run
// in-process (or as the qxstandin program), each with its own folders.
#include "shell/support/RecordingChatWindows.h"
#include "shell/support/ShellFixture.h"
#include "platform/CopyDataChannel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include "ui/controls/QuorvixButton.h"
#include <memory>

class LoginTest : public ShellFixture {
protected:
    void SetUp() override;

    TMainForm& Form();
    // Types name and password and presses Enter, as a user does.
    void TypeLogin(const QString& name, const QString& password);
    bool WaitLoggedIn(int timeoutMs = 10000);
    // The open message box of the login road, or null.
    QMessageBox* ActiveBox() const;
    // Waits for a box, checks its text, presses OK. Empty text when none showed.
    QString TakeBox(int timeoutMs = 10000);
    QString Ini(const QString& file, const QString& section, const QString& key) const;
    QString LoginHostAttribute(const QString& name) const;

    TRecordingChatWindows fChat;
    QStringList fPanelTexts;  // every status text the panel showed, in order
    int fQuits = 0;
};
