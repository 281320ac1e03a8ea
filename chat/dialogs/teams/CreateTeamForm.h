/*
 * Declares the team creation wizard: its page indices, the widgets the wizard steps through, and
 * the handlers for the creation result, the refusal notice and picker changes. The form keeps a
 * reference to its host for its whole life and holds the optional member picker through a guarded
 * pointer.
 */
#pragma once
// "创建群": the team creation wizard. Name, basic information, members
// (picked in the docked user picker), then waiting for the server's answer.
// One per messenger; while it exists it handles the engine's creation
// result and creation-right notice.
#include "chat/dialogs/pickers/SelUserForm.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class TQuorvixButton;
class TSelUserForm;
class IDialogHost;

class TCreateTeamForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    // These values are both the QStackedWidget indices, in the order pages are added, and the
    // indices into the page caption table. NextOrOk advances by adding one, so the values must
    // stay consecutive.
    enum { PageCaption = 0, PageInfo = 1, PageMembers = 2, PageCreating = 3 };

    explicit TCreateTeamForm(IDialogHost& host);
    ~TCreateTeamForm() override;

    IDialogHost& Host() const { return fHost; }
    void ChangeColor(TColor color) override;
    TSelUserForm* Picker() const { return fPicker; }

    QLabel* lblState = nullptr;
    QStackedWidget* PageControl = nullptr;
    QLineEdit* edTeamCaption = nullptr;
    QLineEdit* edTeamCreater = nullptr;
    QPlainTextEdit* mmTeamCallBoard = nullptr;
    QPlainTextEdit* mmTeamIntro = nullptr;
    QComboBox* cbValidate = nullptr;
    QTreeWidget* lvTeamMembers = nullptr;
    QLabel* lblResult = nullptr;
    TQuorvixButton* btPrev = nullptr;
    TQuorvixButton* btNextOrOk = nullptr;
    TQuorvixButton* btCancel = nullptr;
    QTimer* TimerCheckResult = nullptr;

    void CreateTeamResult(const QString& caption, bool created, int teamId, const QString& cause);
    void CanCreateTeams(const QString& caption);
    void MembersPicked();

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateStep();
    void NextOrOk();
    void ShowPage(int index);
    void AddMemberRow(const QString& login);
    void ReleaseEvents();
    QString TeamCaption() const;

    IDialogHost& fHost;
    // Reads null once the picker is deleted, which is how the form tells whether the picker is
    // open.
    QPointer<TSelUserForm> fPicker;
    // True only between a successful send and the result, the refusal, the timeout or close; every
    // answer handler checks it first.
    bool fWaiting = false;
};

TCreateTeamForm* ShowCreateTeamWindow(IDialogHost& host);
TCreateTeamForm* CreateTeamWindow(IDialogHost& host);
