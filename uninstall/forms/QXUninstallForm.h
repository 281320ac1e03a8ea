#pragma once
// The uninstaller's progress dialog: a fixed-size window centred on the screen
// with a white header ("卸载进度" and an icon), the line lblShowP and the bar
// pbUpdate. It only shows; TUninstaller runs the removal when the dialog is
// first shown and closes it at the end. While the removal runs the dialog
// cannot be closed, so nothing it shows goes away under the worker.
#include <QWidget>

class QLabel;
class QProgressBar;

class TQXUninstallForm : public QWidget {
    Q_OBJECT
public:
    explicit TQXUninstallForm(QWidget* parent = nullptr);

    QLabel* lblShowP = nullptr;
    QProgressBar* pbUpdate = nullptr;

    // While busy, closing the window is refused.
    void SetBusy(bool busy) { fBusy = busy; }

signals:
    // The dialog was shown for the first time.
    void FormActivate();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool fActivated = false;
    bool fBusy = false;
};
