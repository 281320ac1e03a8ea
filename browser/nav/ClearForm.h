#pragma once
// The clear-data dialog: history file, typed addresses, the site-icon cache,
// cookies and caches, one button each or the checked ones together. While it
// works it is disabled and cannot be closed; a second after the work it says
// "清除完成".
#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QPushButton;
class TGXNavigation;

class TGXClearForm : public QDialog {
    Q_OBJECT
public:
    TGXClearForm(QWidget* parent, TGXNavigation* nav);

    // Opens the dialog over the window without blocking it (one at a time).
    static TGXClearForm* ShowFor(QWidget* window, TGXNavigation* nav);

    QCheckBox *ckbTemporary, *ckbHistory, *ckbAddress, *ckbCookies, *ckbCaches;
    QPushButton *btnTemporary, *btnHistory, *btnAddress, *btnCookies, *btnCaches, *btnSelected, *btnExit;
    QLabel* lblStatus;
    QTimer TimerShowFalse;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Run(const std::function<void()>& work);
    void ClearSelected();
    void Finished();

    TGXNavigation* fNav;
};
