#pragma once
// The browser's application object: keeps one browser per user, hands the
// command line to the browser that runs (the new process then ends) or to its
// own new main window, and runs the event loop.
#include <QStringList>

#include <memory>

class TCopyDataChannel;
class TGXFrmMain;
class TInstanceLock;

class TGXApplication {
public:
    TGXApplication();
    ~TGXApplication();

    // False when the start was handed to a running browser: the process ends with 0.
    bool Initialize(const QStringList& arguments);
    // Creates the window, hands it the command line and runs the loop; the exit code.
    int Run();

    // True: go on as the first instance (the lock is held). False: forwarded.
    bool ForwardToRunningInstance();
    TGXFrmMain* MainForm() const { return fMain.get(); }

    // How long a start waits for a starting browser's channel.
    int WaitForChannelMs = 20000;

private:
    int CreateFormsAndRun();

    QStringList fArguments;
    std::unique_ptr<TInstanceLock> fLock;
    std::unique_ptr<TCopyDataChannel> fChannel;
    std::unique_ptr<TGXFrmMain> fMain;
};

TGXApplication* GetGXApplication();

// The program block of QXExplorer.
int GXApplicationMain(int argc, char** argv);
