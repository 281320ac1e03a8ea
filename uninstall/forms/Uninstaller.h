#pragma once
// The uninstaller's run from start to end, without nested event loops:
//   1. a browser or messenger window answers on its channel -> "running" box;
//   2. the folder of the program is no installation -> failure box;
//   3. a process of this user runs a program of the tree -> "running" box;
//   4. the confirmation box; No ends, Yes (when still nothing runs) shows the
//      progress dialog, which deletes the tree on a worker, then the desktop
//      entries;
//   5. "卸载成功！", or "卸载失败，请重新卸载！" with what stayed on stderr.
// Finished(exit code) is emitted once, when the last box or the dialog closed.
#include "uninstall/core/TreeDeleter.h"
#include "uninstall/forms/QXUninstallForm.h"

#include <QFutureWatcher>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class TUninstaller : public QObject {
    Q_OBJECT
public:
    static constexpr int ExitOk = 0;      // removed, or the user said No
    static constexpr int ExitFailed = 1;  // refused, or something stayed

    static const QString RunningText;   // "安装程序检测到翠鸣程序正在运行，请关闭后再安装！"
    static const QString ConfirmText;   // "您将删除翠鸣及其所有组件，确定吗？"
    static const QString SuccessText;   // "卸载成功！"
    static const QString FailureText;   // "卸载失败，请重新卸载！"

    // programFile: the running uninstaller (links are resolved).
    explicit TUninstaller(const QString& programFile, QObject* parent = nullptr);
    ~TUninstaller() override;

    void Start();

    // The delete the dialog runs (tests set its refusal seam before Start).
    TTreeDeleter& Deleter() { return fDeleter; }
    TQXUninstallForm* Form() const { return fForm; }
    // What could not be removed in the last run, as written to stderr.
    const QStringList& NotRemoved() const { return fNotRemoved; }

signals:
    void Finished(int exitCode);

private:
    using TAnswer = std::function<void(QMessageBox::StandardButton)>;
    void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text, const QString& detail,
                 QMessageBox::StandardButtons buttons, TAnswer answer);
    bool AnyProgramRunning() const;
    void Refuse(const QString& reason, const QString& detail);
    void Running();
    void Confirmed();
    void StartRemoval();
    void RemovalDone();
    void End(int exitCode);

    QString fProgramFile;
    QString fRoot;
    TTreeDeleter fDeleter;
    QStringList fNotRemoved;
    QPointer<TQXUninstallForm> fForm;
    QFutureWatcher<void> fWorker;
    bool fEnded = false;
};
