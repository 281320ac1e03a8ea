/*
 * Drives the uninstall as a chain of callbacks rather than blocking calls. Each message box is
 * shown without blocking and calls its answer lambda when it closes. After Yes, Confirmed shows
 * the progress form, whose first Show triggers StartRemoval on a thread-pool worker. The watcher's
 * finished signal brings RemovalDone back to the main thread. fRoot is set in Start before the
 * worker reads it, and fDeleter is touched only by the worker until it finishes.
 */
#include "uninstall/forms/Uninstaller.h"

#include "suite/links/GXProcessMessages.h"
#include "uninstall/core/DesktopEntries.h"
#include "uninstall/core/InstallRoot.h"
#include "uninstall/core/RunningCheck.h"
#include "uninstall/forms/QXUninstallForm.h"

#include <QAbstractButton>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

const QString TUninstaller::RunningText = QStringLiteral("安装程序检测到翠鸣程序正在运行，请关闭后再安装！");
const QString TUninstaller::ConfirmText = QStringLiteral("您将删除翠鸣及其所有组件，确定吗？");
const QString TUninstaller::SuccessText = QStringLiteral("卸载成功！");
const QString TUninstaller::FailureText = QStringLiteral("卸载失败，请重新卸载！");

namespace {

const QString HintCaption = QStringLiteral("提示");

void PrintLines(const QString& heading, const QStringList& lines)
{
    std::fprintf(stderr, "UnInstall: %s\n", heading.toLocal8Bit().constData());
    for (const QString& line : lines)
        std::fprintf(stderr, "  %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

TUninstaller::TUninstaller(const QString& programFile, QObject* parent)
    : QObject(parent), fProgramFile(programFile)
{
    // The connection is made before any future is set, so the finished signal of the removal
    // cannot be missed.
    connect(&fWorker, &QFutureWatcher<void>::finished, this, &TUninstaller::RemovalDone);
}

TUninstaller::~TUninstaller()
{
    // The worker uses fDeleter: it must end before this object goes.
    fWorker.waitForFinished();
    // The form has no parent, so it is deleted here. The QPointer makes this do nothing if the
    // form is already gone.
    delete fForm;
}

void TUninstaller::ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                           const QString& detail, QMessageBox::StandardButtons buttons, TAnswer answer)
{
    // Once the progress form exists, boxes are its children and window-modal to it; before that
    // they have no parent and are application-modal. WA_DeleteOnClose frees each box after it
    // closes.
    auto* box = new QMessageBox(icon, caption, text, buttons, fForm);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(fForm ? Qt::WindowModal : Qt::ApplicationModal);
    if (!detail.isEmpty())
        box->setInformativeText(detail);
    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
        yes->setText(QStringLiteral("是(&Y)"));
    if (QAbstractButton* no = box->button(QMessageBox::No)) {
        no->setText(QStringLiteral("否(&N)"));
        box->setEscapeButton(QMessageBox::No);
    }
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
    connect(box, &QMessageBox::finished, this, [box, answer] {
        // A box closed without a clicked button reports NoButton, which the confirmation treats
        // like No.
        answer(box->clickedButton() ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton);
    });
    box->show();
    box->raise();
    box->activateWindow();
}

// The checks short-circuit. The /proc scan runs only when no window answered and only once fRoot
// is known, so the first check in Start sees windows alone.
bool TUninstaller::AnyProgramRunning() const
{
    // Browser first, then the messenger, then the processes of the tree.
    return !FindBrowserWindow().isEmpty() || !FindMessengerWindow().isEmpty()
           || (!fRoot.isEmpty() && !TRunningCheck::ProcessesBelow(fRoot).isEmpty());
}

void TUninstaller::Start()
{
    if (AnyProgramRunning())
        return Running();
    QString why;
    // The root is resolved after the window check. The second check then adds the process scan
    // below this root.
    fRoot = TInstallRoot::FromProgram(fProgramFile, &why);
    if (fRoot.isEmpty())
        return Refuse(why, QStringLiteral("此程序所在的文件夹不是翠鸣的安装文件夹，没有删除任何文件。"));
    if (AnyProgramRunning())
        return Running();
    ShowBox(QMessageBox::Question, QStringLiteral("卸载翠鸣向导"), ConfirmText, QString(),
            QMessageBox::Yes | QMessageBox::No, [this](QMessageBox::StandardButton button) {
                if (button != QMessageBox::Yes)
                    End(ExitOk);
                else if (AnyProgramRunning())  // started while the question was open
                    Running();
                else
                    Confirmed();
            });
}

void TUninstaller::Running()
{
    ShowBox(QMessageBox::Information, HintCaption, RunningText, QString(), QMessageBox::Ok,
            [this](QMessageBox::StandardButton) { End(ExitFailed); });
}

void TUninstaller::Refuse(const QString& reason, const QString& detail)
{
    PrintLines(reason, {});
    // The reason goes only to stderr. The box shows the general failure text with the detail.
    ShowBox(QMessageBox::Critical, HintCaption, FailureText, detail, QMessageBox::Ok,
            [this](QMessageBox::StandardButton) { End(ExitFailed); });
}

void TUninstaller::Confirmed()
{
    fForm = new TQXUninstallForm;
    // The removal waits for the form's first Show, so the dialog is on screen before the worker
    // starts.
    connect(fForm, &TQXUninstallForm::FormActivate, this, &TUninstaller::StartRemoval);
    fForm->show();
}

void TUninstaller::StartRemoval()
{
    fForm->SetBusy(true);
    // DeleteTree runs on a pool thread and uses this object. The destructor's wait keeps the
    // object alive until the worker ends.
    fWorker.setFuture(QtConcurrent::run([this] { fDeleter.DeleteTree(fRoot); }));
}

void TUninstaller::RemovalDone()
{
    // This is read on the main thread after finished, when the worker no longer touches fDeleter.
    fNotRemoved = fDeleter.NotDeleted();
    // The desktop entries go only with the tree, so a failed run can be repeated from the menu.
    if (fNotRemoved.isEmpty())
        fNotRemoved = TDesktopEntries::Remove(fRoot);
    // Busy is cleared before any box opens, so the close() in End is not refused.
    fForm->SetBusy(false);
    if (fNotRemoved.isEmpty()) {
        ShowBox(QMessageBox::Information, HintCaption, SuccessText, QString(), QMessageBox::Ok,
                [this](QMessageBox::StandardButton) { End(ExitOk); });
        return;
    }
    PrintLines(QStringLiteral("these could not be removed:"), fNotRemoved);
    ShowBox(QMessageBox::Critical, HintCaption, FailureText,
            QStringLiteral("有 %1 个文件或文件夹未能删除，请关闭使用它们的程序后重新卸载。").arg(fNotRemoved.size()),
            QMessageBox::Ok, [this](QMessageBox::StandardButton) { End(ExitFailed); });
}

void TUninstaller::End(int exitCode)
{
    // A second call, from another box or path, returns without closing the form or emitting again.
    if (fEnded)
        return;
    fEnded = true;
    if (fForm)
        fForm->close();
    emit Finished(exitCode);
}
