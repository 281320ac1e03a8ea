#pragma once
// "查找 / 添加好友": searches the server's users page by page and leads to
// the add-friend window or a user's profile. One per messenger; while it is
// open it handles the engine's user search results.
#include "chat/dialogs/search/SearchFormBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class TSearchForm : public TSearchFormBase {
    Q_OBJECT
public:
    explicit TSearchForm(IDialogHost& host);
    ~TSearchForm() override;

    QRadioButton* rbByOnline = nullptr;
    QRadioButton* rbByLoginName = nullptr;
    QRadioButton* rbByDisplayName = nullptr;
    QLabel* lbKeyword = nullptr;
    QLineEdit* edKeyword = nullptr;
    QCheckBox* cbExactSearch = nullptr;
    QComboBox* cbSex = nullptr;
    TQuorvixButton* btAddFriend = nullptr;
    TQuorvixButton* btSeeDetail = nullptr;

protected:
    bool SendSearch() override;
    void UpdateRowButtons() override;

private:
    TUserSearchBy Criterion() const;
    void ApplyCriterionRule();
    void AddFriendClick();
    QString SelectedLogin() const;
};

// Brings the messenger's search window to the front, or opens it.
TSearchForm* ShowSearchWindow(IDialogHost& host);
// The open search window of the messenger, or null.
TSearchForm* SearchWindow(IDialogHost& host);
