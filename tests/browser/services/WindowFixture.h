#pragma once
// The browser's main window in this process with the stand-in's web service
// behind its host files and a channel peer that plays the messenger.
#include "browser/main/MainFrm.h"
#include "platform/CopyDataChannel.h"
#include "standin/store/AccountStore.h"
#include "standin/web/StandinWebService.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

bool Wait(const std::function<bool()>& pred, int timeoutMs = 30000);

class ServicesWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void MakeWindow();
    // The messenger's channel: listening from now on.
    void StartMessengerPeer();
    // Sends like the messenger does and waits until the window handled it.
    void FromMessenger(int code, const QString& text = QString());
    void LogIn(const QString& id = QStringLiteral("10001"));
    // Messages the peer received so far.
    std::vector<std::pair<int, QString>> Received() const { return fReceived; }
    bool WaitReceived(int count) { return Wait([&] { return int(fReceived.size()) >= count; }); }
    // The open box (there is at most one), or null.
    QMessageBox* Box() const;
    bool WaitBox(const QString& text);
    void Answer(QMessageBox::StandardButton button);
    QByteArray Posts();

    QTemporaryDir fDir;
    QString fRoot;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TStandinWebService> fWeb;
    std::unique_ptr<TGXFrmMain> fMain;
    std::unique_ptr<TCopyDataChannel> fPeer;
    std::vector<std::pair<int, QString>> fReceived;
    std::vector<std::pair<int, QString>> fShowMessages;  // what the show sent to the messenger
    int fMessengerStarts = 0;
    bool fUpdaterStarts = false;
    int fUpdaterCalls = 0;
    std::vector<QUrl> fExternal;
};
