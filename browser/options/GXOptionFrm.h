#pragma once
// The browser's options dialog. Every control writes its key of
// Extensions/Config as soon as it changes; closing saves the start-page list
// and the typed home page. The main window re-reads the file afterwards.
#include <QDialog>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TGXOptionForm : public QDialog {
    Q_OBJECT
public:
    // folder: the installation root with a trailing "/".
    TGXOptionForm(const QString& folder, QWidget* parent = nullptr);

    // What the dialog asks of the browser.
    std::function<QString()> CurrentAddress;         // "使用当前页"
    // Label and button of the default-browser group: the desktop answers later,
    // on receiver's thread (no value: it gave no answer).
    std::function<void(QObject* receiver, std::function<void(std::optional<bool>)> answer)> AskIsDefaultBrowser;
    // "设置为默认浏览器": done runs when the desktop has finished.
    std::function<void(std::function<void()> done)> SetAsDefaultBrowser;
    std::function<void()> ClearNow;                  // "立即清除"
    std::function<void()> ConnectionSettings;        // "设置" and "Internet 选项"

    // Reads every control from the file (also when the hooks above change).
    void LoadControls();

    QListWidget* lstOptions;
    QStackedWidget* pcOptions;
    QRadioButton *rbOpenHome, *rbOpenLast, *rbOpenList, *rbDefaultHome, *rbUserHome;
    QPlainTextEdit* URLList;
    QPushButton *btnUseDefault, *btnUseBlank, *btnUseCurrent, *btnSetDefault, *btnClearNow, *btnIEOptions, *btnClose,
        *btnConnection;
    QLineEdit* edtHomePage;
    QLabel* lbDefaultBrowser;
    QCheckBox *ckbWebShare, *ckbCommentShare, *ckbBottomBar, *ckbShowWebIcon, *ckbEnterNewPage, *ckbCloseButton,
        *ckbAddressAppend, *ckbNeedClear, *ckbKillPop, *ckbKillFly;
    QList<QCheckBox*> WebElementBoxes, ClearBoxes;
    QRadioButton *rbCommentHide, *rbCommentDockShow, *rbCommentDockHide, *rbChatHide, *rbChatDockShow,
        *rbChatDockHide, *rbTabRight, *rbTabEnd, *rbUserUpdate, *rbAutoUpdate;

protected:
    void done(int result) override;

private:
    QWidget* BasicPage();
    QWidget* CommentPage();
    QWidget* TabPage();
    QWidget* ContentPage();
    QWidget* PrivacyPage();
    QWidget* AdvancedPage();
    // A check box bound to a Boolean key; written whenever the user changes it.
    QCheckBox* BoolBox(QWidget* parent, const QString& caption, const QString& file, const QString& section,
                       const QString& key, bool def);
    QRadioButton* IntRadio(QWidget* parent, const QString& caption, const QString& section, const QString& key,
                           int value);
    void SideBarGroup(QWidget* group, const QString& section, QRadioButton** hide, QRadioButton** dockShow,
                      QRadioButton** dockHide);
    void UpdateEnabling();

    QString fFolder, fConfig;
    bool fLoading = false;
    int fDefaultQuery = 0;  // only the newest question to the desktop is shown
    struct TBinding {
        QCheckBox* Box;
        QString File, Section, Key;
        bool Default;
    };
    QList<TBinding> fBools;
    struct TRadioBinding {
        QRadioButton* Radio;
        QString Section, Key;
        int Value;
    };
    QList<TRadioBinding> fRadios;
};
