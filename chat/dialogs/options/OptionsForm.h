#pragma once
// "翠鸣聊天选项": the messenger's options dialog. It owns no settings: on show
// it copies them out of the engine into its pages, and Apply writes them back
// in a fixed order (connection, own profile, more profile, basic). One per
// messenger; it is application-modal and frees itself when closed.
#include "ui/skin/QuorvixSkinForm.h"

#include <memory>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class THotKeyEdit;
class TQXHotKey;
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
    QCheckBox* cbShowMainFormOnStart = nullptr;
    THotKeyEdit* HKViewMsg = nullptr;
    THotKeyEdit* HKScreen = nullptr;
    QCheckBox* cbAutoLeave = nullptr;
    QSpinBox* edAutoLeaveInterval = nullptr;
    QCheckBox* cbAutoBusy = nullptr;
    QCheckBox* cbShareCamera = nullptr;
    // Hints and sounds.
    QCheckBox* cbShowHintOnOnline = nullptr;
    QCheckBox* cbShowHintOnOffline = nullptr;
    QCheckBox* cbDontShowHintOnBusy = nullptr;
    QCheckBox* cbPlaySoundOnOnline = nullptr;
    QCheckBox* cbPlaySoundOnOffline = nullptr;
    QCheckBox* cbPlaySoundOnGetMessage = nullptr;
    QCheckBox* cbPlaySoundOnGetSystemMessage = nullptr;
    QLineEdit* edOnlineEventSound = nullptr;
    QLineEdit* edOfflineEventSound = nullptr;
    QLineEdit* edMessageEventSound = nullptr;
    QLineEdit* edSystemMessageEventSound = nullptr;
    TQuorvixButton* sbSelOnlineEventSound = nullptr;
    TQuorvixButton* sbSelOfflineEventSound = nullptr;
    TQuorvixButton* sbSelMessageEventSound = nullptr;
    TQuorvixButton* sbSelSystemMessageEventSound = nullptr;
    TQuorvixButton* sbPlayOnlineEventSound = nullptr;
    TQuorvixButton* sbPlayOfflineEventSound = nullptr;
    TQuorvixButton* sbPlayMessageEventSound = nullptr;
    TQuorvixButton* sbPlaySystemMessageEventSound = nullptr;
    QCheckBox* cbFlashCaptionOnOnline = nullptr;
    QCheckBox* cbFlashImageOnGetMessage = nullptr;
    // File transfer.
    QLineEdit* edRecvFileDir = nullptr;
    TQuorvixButton* btChangeRecvDir = nullptr;
    QCheckBox* cbUseCacheDir = nullptr;
    QLineEdit* edCacheDir = nullptr;
    TQuorvixButton* btChangeCacheDir = nullptr;
    TQuorvixButton* btClearCacheDir = nullptr;
    TQuorvixButton* btOpenCacheDir = nullptr;
    QCheckBox* cbLimitCacheDirSize = nullptr;
    QSpinBox* seMaxCacheDirSize = nullptr;
    QCheckBox* cbAutoDeleteCacheFile = nullptr;
    QSpinBox* seAutoDeleteCacheFileDate = nullptr;
    QCheckBox* cbDontUseCacheFileOnBigFile = nullptr;
    QSpinBox* seDontUseCacheFileOnBigFileSize = nullptr;
    QCheckBox* cbScanVirus = nullptr;
    QLineEdit* edScanVirusProgram = nullptr;
    TQuorvixButton* btSelScanVirusProgram = nullptr;
    // Security page, local part.
    QRadioButton* rbRecvFileSafeHigh = nullptr;
    QRadioButton* rbRecvFileSafeMiddle = nullptr;
    QRadioButton* rbRecvFileSafeLow = nullptr;
    QCheckBox* cbAllowURL = nullptr;
    QCheckBox* cbAutoSaveMessage = nullptr;
    QCheckBox* cbShowHistoryInNewWindow = nullptr;
    QCheckBox* cbReceiveShareComment = nullptr;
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
    // Audio and video devices: a page without list entry, stored in AVSets.XML.
    QWidget* TabSheet3 = nullptr;
    QComboBox* RecordComboBox = nullptr;
    QComboBox* PlayComboBox = nullptr;
    QComboBox* cmbCap = nullptr;
    QTimer* Timer1 = nullptr;

    // Plays a wave file without waiting; a missing file is silent.
    void PlayWav(const QString& fileName);
    // Stores the device choice when it differs from AVSets.XML (the device timer's tick).
    void Timer1Timer();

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
    QWidget* BuildHintAndSoundPage();
    QWidget* BuildReceiveFilePage();
    QWidget* BuildDevicePage();
    void BuildHotKeyGroup(QWidget* page, QBoxLayout* layout);
    void BuildSafeLocalPart(QWidget* page, QBoxLayout* layout);
    void HotKeyChanged(TQXHotKey* hotKey, int key);
    void ChooseSoundFile(QLineEdit* edit);
    void ChooseFolder(QLineEdit* edit, const QString& prompt);
    void UpdateSoundButtons();
    void UpdateCacheControls();
    void LoadSystemHeadImages();
    void ShowHeadImage(const QString& fileName);
    void SelectHeadImage(const QString& fileName);

    void LoadPersonal();
    void LoadConnect();
    void LoadPersonalEx();
    void LoadBasicLocal();
    void LoadHintAndSound(bool loggedIn);
    void LoadReceiveFile(bool loggedIn);
    void LoadSafe(bool loggedIn);
    void LoadDevices();
    void ApplyBasicLocal();
    void ApplyHintAndSound();
    void ApplyReceiveFile();
    void ApplySafe();
    void ApplyHotKeys();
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
    bool fAVSetsFailureLogged = false;
    // The groups of the security page that edit the main window's files.
    QWidget* fSafeLevelGroup = nullptr;
    QWidget* fSafeMessageGroup = nullptr;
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
