#pragma once
// The window in which the user asks to add someone as a friend (kind 0) or
// to join a team (kind 1): whom the request is for, the friend group, a note.
// One window per target; they have no owner window and free themselves when
// closed.
#include "ui/skin/QuorvixSkinForm.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TQuorvixButton;
class IDialogHost;

class TAddFriendForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    enum { FriendRequest = 0, JoinTeamRequest = 1 };
    static constexpr int MaxTagBytes = 200;

    explicit TAddFriendForm(IDialogHost& host);
    ~TAddFriendForm() override;

    IDialogHost& Host() const { return fHost; }
    int Kind() const { return fKind; }
    QString LoginName() const { return fLoginName; }
    int TeamID() const { return fTeamID; }

    void SetFriendTarget(const QString& login, const QString& name);
    void SetTeamTarget(int teamId, const QString& caption);
    // Fills the group list with the engine's groups and selects groupId
    // (the first group when none has it).
    void FillGroups(const QString& groupId);
    // The server confirmed a new group: the list takes it (chosen when it is the first).
    void GroupAdded(const QString& groupId);
    void UpdateTexts();
    void ChangeColor(TColor color) override;

    QLabel* lbInformation = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* friendGroup = nullptr;
    QLabel* lbNoGroup = nullptr;
    QGroupBox* gbTag = nullptr;
    QPlainTextEdit* mmTag = nullptr;
    TQuorvixButton* btSeeDetail = nullptr;
    TQuorvixButton* btOK = nullptr;
    TQuorvixButton* btCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btOKClick();

    IDialogHost& fHost;
    int fKind = FriendRequest;
    QString fLoginName, fUserName;
    int fTeamID = 0;
    QString fTeamCaption;
};

// Opens (or brings forward) the friend request window for the login.
TAddFriendForm* ShowAddFriendForm(IDialogHost& host, const QString& login, const QString& name,
                                  const QString& groupId, bool stayOnTop);
// Opens (or brings forward) the join request window for the team.
TAddFriendForm* ShowJoinTeamForm(IDialogHost& host, int teamId, const QString& caption);
const std::vector<TAddFriendForm*>& AddFriendFormList();
void ApplySkinToAddFriendForms(const QString& skinName);
