#pragma once
// "用户资料": the profile of one contact, with the private remark name the
// user can change and "添加为好友" for users who are not friends. One window
// per login; they free themselves when closed.
#include "ui/skin/QuorvixSkinForm.h"

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TQuorvixButton;
class TQuorvixUser;
class IDialogHost;

class TSeeInformationForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    explicit TSeeInformationForm(IDialogHost& host);
    ~TSeeInformationForm() override;

    IDialogHost& Host() const { return fHost; }
    QString LoginName() const { return fLoginName; }
    void SetLogin(const QString& login);
    void SetUser(const std::shared_ptr<TQuorvixUser>& user);
    void ChangeColor(TColor color) override;

    QLabel* ImgHeadImage = nullptr;
    QLineEdit* edLoginName = nullptr;
    QLineEdit* edDisplayName = nullptr;
    QPlainTextEdit* mmWatchword = nullptr;
    QLineEdit* edTrueName = nullptr;
    QLineEdit* edRemark = nullptr;
    QToolButton* spbModiRemark = nullptr;
    QLineEdit* edSex = nullptr;
    QLineEdit* edMobile = nullptr;
    QLineEdit* edTel = nullptr;
    QLineEdit* edPost = nullptr;
    QLineEdit* edAddress = nullptr;
    QLineEdit* edURL = nullptr;
    QPlainTextEdit* mmIntro = nullptr;
    // Published but not laid out.
    QLineEdit* edCompany = nullptr;
    QLineEdit* edBranch = nullptr;
    QLineEdit* edDuty = nullptr;
    QLineEdit* edCalling = nullptr;
    QLineEdit* edCountry = nullptr;
    QLineEdit* edProvince = nullptr;
    QLineEdit* edCity = nullptr;
    QLineEdit* edEmail = nullptr;
    TQuorvixButton* btAddAsFirend = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ModifyRemark();

    IDialogHost& fHost;
    QString fLoginName;
    std::shared_ptr<TQuorvixUser> fUser;
};

// Opens (or brings forward) the profile window of the login.
TSeeInformationForm* ShowUserInformation(IDialogHost& host, const QString& login);
// New information about a user: its open window shows it.
void RefreshSeeInformationForm(IDialogHost& host, const std::shared_ptr<TQuorvixUser>& user);
void FreeAllSeeInformationForms(IDialogHost& host);
void ApplySkinToSeeInformationForms(const QString& skinName);
const std::vector<TSeeInformationForm*>& SeeInformationFormList();
