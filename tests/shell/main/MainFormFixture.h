#pragma once
// A main window in-process: a program folder made from the installation
// data, its own runtime, config and home folders, the stand-in server on
// loopback, a recording double for the chat windows and shrunken waits.
#include "platform/CopyDataChannel.h"
#include "shell/support/RecordingChatWindows.h"
#include "shell/support/ShellFixture.h"
#include "standin/StandinSession.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "ui/controls/QuorvixButton.h"
#include <QStackedWidget>
#include <QToolButton>
#include <QFile>
#include <memory>

class MainFormTest : public ShellFixture {
protected:
    void SetUp() override;

    // Builds the window (after the test has changed the program folder).
    TMainForm& Form();
    bool LogIn(const QString& login = QStringLiteral("10001"), const QString& password = QStringLiteral("secret"));
    QString ReadDefaultConfigValue(const QString& name) const;

    TRecordingChatWindows fChat;
    TShellTiming fTiming;
    int fQuits = 0;
};
