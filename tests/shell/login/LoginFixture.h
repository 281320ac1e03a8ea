#pragma once
// A main window on a temporary install tree whose HostConfig points at a
// stand-in web service; the messaging server and the web service run
// in-process (or as the qxstandin program), each with its own folders.
#include "engine/core/QuorvixClient.h"
#include "shell/main/MainForm.h"
#include "shell/support/RecordingChatWindows.h"
#include "standin/StandinServer.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/web/StandinWebService.h"
#include "support/TestSupport.h"
#include "platform/CopyDataChannel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include "ui/controls/QuorvixButton.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TMainForm& Form();
    // Points the installation's host query at url.
    void SetHostQueryUrl(const QString& url);
    // Types name and password and presses Enter, as a user does.
    void TypeLogin(const QString& name, const QString& password);
    bool WaitLoggedIn(int timeoutMs = 10000);
    // The open message box of the login road, or null.
    QMessageBox* ActiveBox() const;
    // Waits for a box, checks its text, presses OK. Empty text when none showed.
    QString TakeBox(int timeoutMs = 10000);
    QString Ini(const QString& file, const QString& section, const QString& key) const;
    QString LoginHostAttribute(const QString& name) const;

    QTemporaryDir fTemp;
    QString fRoot, fProgramFolder;
    QByteArray fOldEnv[4];
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fService;
    std::unique_ptr<TStandinWebService> fWeb;
    TRecordingChatWindows fChat;
    std::unique_ptr<TMainForm> fForm;
    QStringList fPanelTexts;  // every status text the panel showed, in order
    int fQuits = 0;
};
