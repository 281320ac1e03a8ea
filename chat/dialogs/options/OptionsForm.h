#pragma once
// "翠鸣聊天选项": the messenger's options dialog. It owns no settings: on show
// it copies them out of the engine into its pages, and Apply writes them back
// in a fixed order (connection, own profile, more profile, basic). One per
// messenger; it is application-modal and frees itself when closed.
#include "ui/skin/QuorvixSkinForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TQuorvixButton;
class TQuorvixUser;
class TQuorvixUserCard;
class IDialogHost;

class TOptionsForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    enum TPage {
        pgPersonal = 0, pgBasic, pgHintAndSound, pgReceiveFile, pgSafe, pgConnect, pgPersonalEx, pgPageCount
    };

    explicit TOptionsForm(IDialogHost& host);
    ~TOptionsForm() override;

    void SetStartPage(int page) { StartPage = page; }
    // Reloads every page from the current settings (pending edits go) and disables Apply.
    void LoadAllSettings();
    // Shows the own head image as the engine has it now.
    void LoadHeadImage();
    void SetsChanged();
    // Writes every page back; false (after an "错误" box) when a step failed.
    bool btApplyClick();
    void btOKClick();
    void ChangeColor(TColor color) override;
    // The page the list has selected.
    int CurrentPage() const;

    int StartPage = 0;
    QString SelectedHeadImage;
    std::shared_ptr<TQuorvixUser> PreviewUser;

    QListWidget* LVOptions = nullptr;
    QStackedWidget* PageControl = nullptr;
    QLabel* lbOptionIndex = nullptr;
    TQuorvixButton* btOK = nullptr;
    TQuorvixButton* btCancel = nullptr;
    TQuorvixButton* btApply = nullptr;

    // Own profile.
    QLineEdit* edDisplayName = nullptr;
    QLineEdit* edWatchword = nullptr;
    QListWidget* lvSysHeadImages = nullptr;
    QLabel* imgHead = nullptr;
    TQuorvixButton* btSelectHeadImage = nullptr;
    TQuorvixButton* btDelHeadImage = nullptr;
    // Basic page.
    QCheckBox* cbAutoStart = nullptr;
    QCheckBox* cbAutoLeave = nullptr;
    QSpinBox* edAutoLeaveInterval = nullptr;
    QCheckBox* cbAutoBusy = nullptr;
    QCheckBox* cbShareCamera = nullptr;
    // Security page: friend authentication and other-IM contacts.
    QRadioButton* ValidateType1 = nullptr;
    QRadioButton* ValidateType2 = nullptr;
    QRadioButton* ValidateType3 = nullptr;
    QCheckBox* ckUseOtherIM = nullptr;
    // Connection page.
    QLineEdit* edServerAddress = nullptr;
    QSpinBox* edServerPort = nullptr;
    QComboBox* cbProxyType = nullptr;
    QLineEdit* edProxyAddress = nullptr;
    QSpinBox* edProxyPort = nullptr;
    QLineEdit* edProxyUserName = nullptr;
    QLineEdit* edProxyPassword = nullptr;
    QLineEdit* edProxyDomain = nullptr;
    QCheckBox* cbAutoConnect = nullptr;
    QSpinBox* edAutoConnectInterval = nullptr;
    QSpinBox* edAutoConnectTimes = nullptr;
    QSpinBox* edMainListenPort = nullptr;
    QCheckBox* cbUserPort80 = nullptr;
    QCheckBox* cbUserPort443 = nullptr;
    // More profile.
    QLineEdit* edTrueName = nullptr;
    QComboBox* cbSex = nullptr;
    QLineEdit* edCompany = nullptr;
    QLineEdit* edBranch = nullptr;
    QLineEdit* edDuty = nullptr;
    QLineEdit* edTel = nullptr;
    QLineEdit* edMobile = nullptr;
    QLineEdit* edPost = nullptr;
    QLineEdit* edtEmailShow = nullptr;
    QLineEdit* edAddress = nullptr;
    QLineEdit* edURL = nullptr;
    QPlainTextEdit* mmIntro = nullptr;
    QLineEdit* edEmail = nullptr;
    QLineEdit* edCalling = nullptr;
    QComboBox* cbCountry = nullptr;
    QComboBox* cbProvince = nullptr;
    QComboBox* cbCity = nullptr;
    QComboBox* cbSecret = nullptr;
    TQuorvixUserCard* cardPreview = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildPersonalPage();
    QWidget* BuildBasicPage();
    QWidget* BuildSafePage();
    QWidget* BuildConnectPage();
    QWidget* BuildPersonalExPage();
    QWidget* BuildLaterPage(const QString& text);
    void LoadSystemHeadImages();
    void ShowHeadImage(const QString& fileName);
    void SelectHeadImage(const QString& fileName);

    void LoadPersonal();
    void LoadConnect();
    void LoadPersonalEx();
    void ApplyConnect();
    void ApplyPersonal();
    void ApplyPersonalEx();

    void ProxyTypeChanged(bool user);
    void AutoConnectChanged();
    void CountryChanged();
    void ProvinceChanged();
    void UpdatePreview();

    IDialogHost& fHost;
    bool fLoading = false;
    bool fPersonalExLoaded = false;
    // Stored values written back as they were unless the user changed their control.
    int fStoredServerPort = 0;
    bool fServerPortTouched = false;
    QString fStoredCountry, fStoredProvince, fStoredCity;
    bool fPlaceTouched = false;
};

// Opens the messenger's options dialog on the page (nothing when it is open already).
TOptionsForm* ShowOptionsForm(IDialogHost& host, int startPage = 0);
// The open options dialog of the messenger, nullptr when none.
TOptionsForm* OptionsWindow(IDialogHost& host);
