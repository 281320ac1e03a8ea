#pragma once
// A main window in-process: a program folder made from the installation
// data, its own runtime, config and home folders, the stand-in server on
// loopback, a recording double for the chat windows and shrunken waits.
#include "engine/core/QuorvixClient.h"
#include "platform/CopyDataChannel.h"
#include "shell/main/MainForm.h"
#include "shell/support/RecordingChatWindows.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/web/StandinWebService.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "ui/controls/QuorvixButton.h"
#include <QStackedWidget>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a file or folder of the installation data into the program folder.
    void CopyData(const QString& relative);
    // Builds the window (after the test has changed the program folder).
    TMainForm& Form();
    bool LogIn(const QString& login = QStringLiteral("10001"), const QString& password = QStringLiteral("secret"));
    QString ReadDefaultConfigValue(const QString& name) const;

    QTemporaryDir fTemp;
    QString fProgramFolder;
    QByteArray fOldEnv[4];
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fService;
    std::unique_ptr<TStandinWebService> fWeb;
    TRecordingChatWindows fChat;
    TShellTiming fTiming;
    std::unique_ptr<TMainForm> fForm;
    int fQuits = 0;
};
