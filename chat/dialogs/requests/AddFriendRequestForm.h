#pragma once
// A request the server delivered: someone asks to add the user as a friend
// (kind 0) or to join a team the user manages (kind 1). The user accepts
// (a friend into a chosen group) or refuses with a reason. One window per
// requester and kind (and team); they free themselves when closed.
#include "ui/skin/QuorvixSkinForm.h"

#include <QString>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TQuorvixButton;
class IDialogHost;

class TAddFriendRequestForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    enum { FriendRequest = 0, JoinTeamRequest = 1 };
    static constexpr int MaxReasonLength = 200;

    explicit TAddFriendRequestForm(IDialogHost& host);
    ~TAddFriendRequestForm() override;

    IDialogHost& Host() const { return fHost; }
    int Kind() const { return fKind; }
    QString Requester() const { return fRequester; }
    int TeamID() const { return fTeamID; }

    void SetFriendRequest(const QString& requester);
    void SetJoinRequest(int teamId, const QString& caption, const QString& requester);
    void AddTag(const QString& tag);
    void FillGroups();
    // The server confirmed a new group: the list takes it (chosen when it is the first).
    void GroupAdded(const QString& groupId);
    void UpdateTexts();
    void ChangeColor(TColor color) override;

    QLabel* lbInformation = nullptr;
    QGroupBox* gbTag = nullptr;
    QPlainTextEdit* mmTag = nullptr;
    QGroupBox* gbChoice = nullptr;
    QRadioButton* rbAccept = nullptr;
    QRadioButton* rbRefuse = nullptr;
    QLineEdit* edRefuse = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* friendGroup = nullptr;
    QLabel* lbNoGroup = nullptr;
    TQuorvixButton* btSeeDetail = nullptr;
    TQuorvixButton* btOK = nullptr;
    TQuorvixButton* btCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btOKClick();
    void UpdateButtons();

    IDialogHost& fHost;
    int fKind = FriendRequest;
    QString fRequester;
    int fTeamID = 0;
    QString fTeamCaption;
    QString fTags;
    bool fHasTag = false;
};

// A friend request of requester: its open window takes the tag, else a new one opens.
TAddFriendRequestForm* ShowAddFriendRequest(IDialogHost& host, const QString& requester, const QString& tag);
// A join request of requester for the team: the same, per team and requester.
TAddFriendRequestForm* ShowJoinTeamRequest(IDialogHost& host, int teamId, const QString& caption,
                                           const QString& requester, const QString& tag);
// Frees every open join request of the team (disbanded or left).
void FreeJoinTeamRequestForms(IDialogHost& host, int teamId);
const std::vector<TAddFriendRequestForm*>& RequestFormList();
void ApplySkinToRequestForms(const QString& skinName);
