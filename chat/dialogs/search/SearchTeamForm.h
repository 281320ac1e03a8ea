#pragma once
// "查找 / 添加群": searches the server's teams page by page and leads to the
// join request window. One per messenger; while it is open it handles the
// engine's team search results.
#include "chat/dialogs/search/SearchFormBase.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class TSearchTeamForm : public TSearchFormBase {
    Q_OBJECT
public:
    explicit TSearchTeamForm(IDialogHost& host);
    ~TSearchTeamForm() override;

    QRadioButton* rbByTeamID = nullptr;
    QRadioButton* rbByTeamCaption = nullptr;
    QRadioButton* rbByTeamIntro = nullptr;
    QRadioButton* rbByTeamCreater = nullptr;
    QLineEdit* edKeyword = nullptr;
    QCheckBox* cbExactSearch = nullptr;
    TQuorvixButton* btJoinTeam = nullptr;

protected:
    bool SendSearch() override;
    void UpdateRowButtons() override;

private:
    TTeamSearchBy Criterion() const;
};

TSearchTeamForm* ShowSearchTeamWindow(IDialogHost& host);
TSearchTeamForm* SearchTeamWindow(IDialogHost& host);
