#include "TrueHiddenMainForm.h"

#include "platform/Logs.h"
#include "platform/UserNotice.h"
#include "shell/app/QXApplication.h"
#include "shell/app/WritableInstall.h"
#include "ui/controls/UserNoticeBoxes.h"
#include "shell/main/MainForm.h"
#include "shell/util/ShellUtils.h"
#include "ui/controls/SingleBorderHintWindow.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

TTrueHiddenMainForm* TrueHiddenMainForm = nullptr;

TTrueHiddenMainForm::TTrueHiddenMainForm(const QString& programFolder, TChatWindows& chatWindows,
                                         const TShellTiming& timing, QObject* parent)
    : QObject(parent), fProgramFolder(programFolder), fChatWindows(chatWindows), fTiming(timing)
{
    TrueHiddenMainForm = this;
    // Damaged files set aside and a full disk are told in a box of their own:
    // they can happen before the main window exists, and must not block it.
    ShowUserNoticesInBoxes();
    // Every hint of the messenger is drawn in the toolkit's single-border window.
    TSingleBorderHintWindow::UseForApplicationHints(this);
}

TTrueHiddenMainForm::~TTrueHiddenMainForm()
{
    SetUserNoticeHandler(nullptr);
    FreeMainForm();
    if (TrueHiddenMainForm == this)
        TrueHiddenMainForm = nullptr;
}

void TTrueHiddenMainForm::Start(int delayMs)
{
    QTimer::singleShot(delayMs, this, &TTrueHiddenMainForm::FormShow);
}

void TTrueHiddenMainForm::FormShow()
{
    // Before anything is saved: a tree this user cannot write is told once, in its own box.
    TellIfInstallUnwritable(fProgramFolder);
    try {
        fMainForm = std::make_unique<TMainForm>(fProgramFolder, fChatWindows, fTiming);
        if (!fMainForm->TrayIcon->Visible())
            throw std::runtime_error("主窗体创建失败");
        QString error;
        // This process holds the instance lock, so a socket left by a killed messenger is ours to clear.
        if (!fMainForm->OpenChannel(true, &error))
            throw std::runtime_error(("主窗体创建失败: " + error).toStdString());
        fMainForm->OnQuit = [this] { Close(0); };
        // With no tray to live in, the window is the only way back to the program.
        if (fMainForm->ShowMainFormOnStart || !TQuorvixTrayIcon::HostAvailable()) {
            fMainForm->show();
            ForceForegroundWindow(fMainForm.get());
        } else {
            fMainForm->HideToTray();
            // No frame will be drawn to wait for.
            QTimer::singleShot(0, fMainForm.get(), &TMainForm::StartAfterShown);
        }
        // From here a termination logs out and quits in order.
        TQXApplication::StartUpDone();
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        AppendLog(reason, fProgramFolder);
        std::fprintf(stderr, "QXIM: %s\n", e.what());
        std::fflush(stderr);
        Close(1);
    }
}

void TTrueHiddenMainForm::Close(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

void TTrueHiddenMainForm::FreeMainForm()
{
    fMainForm.reset();
}
