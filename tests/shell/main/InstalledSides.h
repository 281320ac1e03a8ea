#pragma once
// Installed messengers on one X display of the test's own against the
// qxstandin program: each side is an installation tree with its own HOME and
// XDG folders, logged in by itself to a demo account. The helpers drive the
// programs as a user does (xdotool) and read back what the user sees.
#include "platform/CopyDataChannel.h"
#include "support/XServer.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class InstalledSidesTest : public ::testing::Test {
protected:
    struct TSide {
        QString Root;     // installation tree
        QString Home;     // HOME and the XDG folders below it
        QString Login;
        QProcessEnvironment Env;
        QProcess* Messenger = nullptr;
    };

    void SetUp() override;
    void TearDown() override;

    // Starts the X server (1280x1024) and the stand-in with the seed file; fills the ports.
    void StartServers(const QString& seedFile);
    QProcess* Start(const QString& program, const QStringList& args, const QProcessEnvironment& env);
    // Reads the process's standard output until a line matches; its first capture.
    static QString WaitLine(QProcess* p, QByteArray& seen, const QRegularExpression& line, int timeoutMs = 30000);

    // Installs a tree for the login against the stand-in, with the saved demo password.
    void Install(TSide& side, const QString& name, const QString& login);
    // Starts the side's messenger and waits until it is logged in.
    void StartMessenger(TSide& side);
    // Talks to one side's messenger over its copy-data channel.
    void Reach(const TSide& side);
    // Sends a copy-data message to the side's messenger.
    bool Tell(const TSide& side, int code, const QString& text);
    // Waits until the side's messenger has finished its login.
    bool WaitLoggedIn(const TSide& side);
    // Opens the side's chat with a login as the browser asks it to; the window, once it shows.
    QString ChatWindow(const TSide& side, const QString& login, const QString& title);

    QString XDoTool(const QStringList& args);
    // The first shown window with exactly this title (empty when none came).
    QString WaitWindow(const QString& title, int timeoutMs = 60000);
    // The same among the windows of one side's messenger; or the first whose title matches.
    QString WaitWindow(const QString& title, int timeoutMs, const TSide& side);
    QString WaitWindow(const QRegularExpression& title, int timeoutMs, const TSide& side);
    QString WaitWindow(const QRegularExpression& title, int timeoutMs, const QProcess* program);
    // Whether a shown window has this title now.
    bool HasWindow(const QString& title);
    QRect Geometry(const QString& window);
    // Raises the window and clicks at a point of it (window coordinates).
    void Click(const QString& window, QPoint at);
    // Gives the window the keyboard and types keys (xdotool key names) or text.
    void Keys(const QString& window, const QStringList& keys);
    void TypeText(const QString& window, const QString& text);
    QImage Shot(const QString& window);
    // Clicks a link of the first row of links of a chat window's
    // conversation (index 0 is a file offer's 接收) once the page has drawn
    // it; true when the links changed after.
    bool ClickLink(const QString& window, int index = 0);
    // The window brought to the top, once it has finished drawing.
    QImage SettledShot(const QString& window);
    // Clicks a point of the window until a region of it changes (a click
    // before the window took input is lost); the region is compared once
    // the window has finished drawing it.
    bool ClickUntilChanged(const QString& window, QPoint at, const QRect& region);
    // The visible windows of the side's messenger, or of another program.
    QStringList ShownWindows(const TSide& side);
    QStringList ShownWindows(const QProcess* program);
    // Opens the menu of the control at a point of the window and chooses an
    // item by its accelerator key (an xdotool key name); true when the menu
    // took it and closed.
    bool ChooseFromMenu(const QString& window, QPoint at, const QString& accelerator, const TSide& side);

    QTemporaryDir fTemp;
    std::unique_ptr<qxtest::TXvfb> fX;
    QString fDisplay;
    quint16 fPort = 0, fWebPort = 0;
    QByteArray fOldRuntime;
    TCopyDataChannel fAnswers;
    std::vector<std::unique_ptr<QProcess>> fProcesses;
};
