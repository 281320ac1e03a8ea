#pragma once
// "群设置": shows and edits one team: its basic data and its member and
// manager lists. One window per team; changes go to the server, and the
// window shows the result when the main window refills it with the updated
// team record.
#include "chat/dialogs/pickers/SelUserForm.h"
#include "ui/contacts/TreeImages.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QPointer>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TQuorvixButton;
class TQuorvixTeam;
class TQuorvixUser;
class TSelUserForm;
class IDialogHost;

class TTeamOptionsForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    explicit TTeamOptionsForm(IDialogHost& host);
    ~TTeamOptionsForm() override;

    IDialogHost& Host() const { return fHost; }
    int TeamID() const { return fTeamID; }
    TSelUserForm* Picker() const { return fPicker; }
    void ChangeColor(TColor color) override;

    void ShowTeam(const std::shared_ptr<TQuorvixTeam>& team);
    void RefreshMember(const TQuorvixUser& user);
    void MembersPicked();
    // Whether the row carries the manager mark.
    static bool IsManagerRow(const QTreeWidgetItem* row);

    QListWidget* LVOptions = nullptr;
    QLabel* lbOptionIndex = nullptr;
    QStackedWidget* PageControl = nullptr;
    QLineEdit* edTeamID = nullptr;
    QLineEdit* edTeamCaption = nullptr;
    QLineEdit* edTeamCreater = nullptr;
    QComboBox* cbValidate = nullptr;
    QPlainTextEdit* mmTeamCallBoard = nullptr;
    QPlainTextEdit* mmTeamIntro = nullptr;
    QTreeWidget* lvTeamMembers = nullptr;
    TQuorvixButton* btSelMember = nullptr;
    TQuorvixButton* btRemoveMember = nullptr;
    TQuorvixButton* btAddFriend = nullptr;
    TQuorvixButton* btAddToManagers = nullptr;
    TQuorvixButton* btRemoveFromManagers = nullptr;
    TQuorvixButton* btOK = nullptr;
    TQuorvixButton* btCancel = nullptr;

protected:
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChoosePage(int index);
    void UpdateMemberCount();
    void UpdateButtons();
    void Save();
    void TogglePicker();
    void ToggleManager();
    void RemoveMember();
    QTreeWidgetItem* AddRow(const QString& login, bool useNameCard);
    void SetManagerMark(QTreeWidgetItem* row, bool manager);
    QStringList RowLogins(bool managersOnly) const;
    void SetEditable(bool enabled);

    IDialogHost& fHost;
    TTreeImages fTreeImages;
    std::shared_ptr<TQuorvixTeam> fTeam;
    int fTeamID = 0;
    QPointer<TSelUserForm> fPicker;
    bool fFilling = false;
};

// Opens (or refills and brings forward) the settings window of the team.
TTeamOptionsForm* ShowTeamOptions(IDialogHost& host, const std::shared_ptr<TQuorvixTeam>& team);
void RefreshTeamOptionsForm(IDialogHost& host, const std::shared_ptr<TQuorvixTeam>& team);
void CloseTeamOptionsForm(IDialogHost& host, int teamId);
void RefreshTeamOptionsMember(IDialogHost& host, const TQuorvixUser& user);
void FreeAllTeamOptionsForms(IDialogHost& host);
const std::vector<TTeamOptionsForm*>& TeamOptionsFormList();
void ApplySkinToTeamOptionsForms(const QString& skinName);
