#pragma once
// A main window of the browser in this process, with its own program folder,
// user folders and a local web server.
#include "browser/main/MainFrm.h"
#include "browser/tabs/TabContainer.h"
#include "browser/tabs/ToolButton.h"
#include "browser/tabs/WebBrowserPage.h"
#include "browser/tabs/WebIconDownLoader.h"
#include "support/TestSupport.h"
#include "tests/browser/support/LocalWebServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

// Web pages load in other processes: give them time on a busy machine.
// Objects the window frees with deleteLater go as they would in the program's
// own event loop (a nested processEvents leaves them alone).
inline bool Wait(const std::function<bool()>& pred, int timeoutMs = 30000)
{
    return qxtest::WaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pred();
        },
        timeoutMs);
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a key of the program's Extensions/Config before the window is made.
    void Config(const QString& section, const QString& key, const QString& value);
    void MakeWindow();
    // Opens the address in a new active tab and waits until it has loaded.
    TGXWebBrowserPage* OpenAndWait(const QString& url);
    bool WaitLoaded(TGXWebBrowserPage* page, const QString& url);
    QVariant Eval(TGXWebBrowserPage* page, const QString& script);
    QString Caption(int tab) const;

    QTemporaryDir fDir;
    QString fFolder;
    TLocalWebServer fServer;
    std::unique_ptr<TGXFrmMain> fMain;
    std::vector<std::vector<THistoryRec>> fHistoryWrites;
    bool fRealHistoryFile = false;  // keep the window's own history-file writer
    std::vector<std::pair<int, QString>> fCommands;
};
