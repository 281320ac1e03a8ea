#pragma once
// "管理组": adds, deletes and renames the user's friend groups. Requests go
// to the server; the list changes only on the server's confirmations, which
// the main window passes on with the group id they carry. Modal; one per
// messenger.
#include "ui/skin/QuorvixSkinForm.h"

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class TQuorvixButton;
class IDialogHost;

class TGroupManagerForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    explicit TGroupManagerForm(IDialogHost& host);
    ~TGroupManagerForm() override;

    IDialogHost& Host() const { return fHost; }
    void ChangeColor(TColor color) override;

    // The add step ("添加组").
    void StartAddGroup();
    // Confirmations of the server, by the group they name.
    void GroupAdded(const QString& groupId, const QString& name);
    void GroupDeleted(const QString& groupId);
    void GroupRenamed(const QString& groupId, const QString& name);

    QGroupBox* gbGroups = nullptr;
    QListWidget* ListBox = nullptr;
    TQuorvixButton* btAdd = nullptr;
    TQuorvixButton* btDel = nullptr;
    TQuorvixButton* btRename = nullptr;
    TQuorvixButton* btCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateButtons();
    void DeleteClick();
    void RenameClick();
    QListWidgetItem* ItemOf(const QString& groupId) const;
    QStringList ListedNames() const;

    IDialogHost& fHost;
};

// Opens the messenger's group manager (or brings it forward).
TGroupManagerForm* ShowGroupManager(IDialogHost& host);
TGroupManagerForm* GroupManagerWindow(IDialogHost& host);
// The create-group menu item: the add step on the open manager, or on its
// own when none is open (the new group then reaches only the main window).
void StartAddGroup(IDialogHost& host);
