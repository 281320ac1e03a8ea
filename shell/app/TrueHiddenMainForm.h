#pragma once
// The application's hidden main form: nothing visible. On the event loop's
// first turn (after the log-on wait, when there is one) it builds the main
// window and shows it or puts it in the tray; closing it ends the loop.
#include "shell/app/ShellTiming.h"

#include <QObject>
#include <QString>
#include <memory>

class TChatWindows;
class TMainForm;

class TTrueHiddenMainForm : public QObject {
    Q_OBJECT
public:
    TTrueHiddenMainForm(const QString& programFolder, TChatWindows& chatWindows, const TShellTiming& timing,
                        QObject* parent = nullptr);
    ~TTrueHiddenMainForm() override;

    // Schedules FormShow after delayMs on the running loop.
    void Start(int delayMs);
    // Builds the main window; on failure says why on stderr and in Logs.txt
    // and ends the loop with exit code 1.
    void FormShow();
    // Ends the event loop with the given code.
    void Close(int exitCode = 0);
    // Destroys the main window (and its engine) before the rest goes.
    void FreeMainForm();

    TMainForm* MainForm() const { return fMainForm.get(); }

private:
    QString fProgramFolder;
    TChatWindows& fChatWindows;
    TShellTiming fTiming;
    std::unique_ptr<TMainForm> fMainForm;
};

// The one hidden form while it exists.
extern TTrueHiddenMainForm* TrueHiddenMainForm;
