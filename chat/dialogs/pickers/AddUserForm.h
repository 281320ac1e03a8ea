#pragma once
// "添加用户": shows the docked user picker and lists the chosen contacts;
// "确定" hands their logins to the caller. Modal, answered through a
// callback (no nested event loop); it frees itself when closed.
#include "ui/skin/QuorvixSkinForm.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QTreeWidget;
class TQuorvixButton;
class TSelUserForm;
class IDialogHost;

class TAddUserForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TAddUserForm(IDialogHost& host, QWidget* owner);
    ~TAddUserForm() override;

    // The logins listed, in row order.
    QStringList GetUserList() const;
    TSelUserForm* Picker() const;
    // Ticks the logins in the picker and lists them.
    void Preselect(const QStringList& logins);
    void ChangeColor(TColor color) override;

    QLabel* lblState = nullptr;
    QTreeWidget* lvUsers = nullptr;
    TQuorvixButton* btOK = nullptr;
    TQuorvixButton* btCancel = nullptr;
    // Called once when the dialog closes: the chosen logins on "确定", none otherwise.
    std::function<void(const QStringList&)> OnDone;

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SelectionChanged();
    void Finish(bool ok);

    IDialogHost& fHost;
    QPointer<TSelUserForm> fPicker;
    bool fDone = false;
};

// Shows the dialog modally, with the checked logins ticked; done gets the
// chosen logins (empty on cancel).
TAddUserForm* ChooseUsers(IDialogHost& host, QWidget* owner, std::function<void(const QStringList&)> done,
                          const QStringList& checked = {});
