#pragma once
// The browser's own login dialog: asks for the account and password, runs
// the server-host query, then the browser login, and hands the session to the
// main window with the messenger's copy-data codes. It never waits inside an
// event loop of its own: every step answers a signal.
#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class TGetServerHostExcuter;
class TWebRequest;

class TGXLoginForm : public QDialog {
    Q_OBJECT
public:
    // root: the installation root with a trailing "/".
    TGXLoginForm(const QString& root, QWidget* parent = nullptr);
    ~TGXLoginForm() override;

    // 0 from the menu, 1 change of user, 2 automatic login with the saved credentials.
    int LoginMode = 0;
    // Delivers a copy-data message to the browser main window.
    std::function<void(int code, const QString& text)> SendToMain;
    std::function<void()> LogoutForUserChange;  // a change-of-user login starts
    std::function<void()> ShowRegister, ShowFindPassword;

    // Opens the dialog (window-modal, no nested loop); in mode 2 the saved login starts.
    void Start();
    void btnLoginClick();

    QComboBox* cbUserID;
    QLineEdit* edtPSW;
    QCheckBox *ckAutoLogin, *ckPopOnStart;
    QPushButton *btnLogin, *btnCancle, *btnRegister, *btnGetKey;
    QLabel* lbShowHint;
    int FavoritesFlag = 0;

protected:
    void done(int result) override;

private:
    QString Config() const;
    void StartLogin(const QString& account);
    void ServerHostsReceived(const QString& reply);
    void LoginReplied(bool ok, const QByteArray& body);
    void Failed(int icon, const QString& text, bool clearPassword = true);
    void SetBusy(bool busy);
    void ChooseAccount(int index);
    void SaveAccounts();
    void Warn(int icon, const QString& text);

    QString fRoot;
    QString fAccount, fPassword;  // of the login on its way
    QPointer<TGetServerHostExcuter> fHostQuery;
    QPointer<TWebRequest> fLogin;
};
