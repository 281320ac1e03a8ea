#pragma once
// The main window's ways to the service's web pages: the comment and note
// buttons and actions (opened in the browser), the browser buttons, the
// web-search box (opened in the desktop's web browser) and the web tabs the
// server announces, shown as pages of the work area's page control. The main
// window owns one. The follow item of the contact menu is the main window's.
#include "engine/model/WebTabRecord.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMessageBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWebEngineView;
class TMainForm;
class TPanel;
class TQuorvixClient;

class TMainFormWebPages : public QObject {
    Q_OBJECT
public:
    explicit TMainFormWebPages(TMainForm& form);
    ~TMainFormWebPages() override;

    // ---- Service pages and the browser ----
    QToolButton *sbnCommentCenter = nullptr, *sbnMyComment = nullptr, *sbnMyNote = nullptr, *sbnNoteCenter = nullptr;
    QAction *acCommCenter = nullptr, *acMyComm = nullptr, *acMyNote = nullptr, *acNoteCenter = nullptr, *acDH = nullptr;
    QToolButton* btnStartBrowser = nullptr;
    QAction* B4 = nullptr;  // in the tray menu
    void OpenServicePage(const QString& key, const QString& page);
    void acDHExecute();
    void btnStartBrowserClick();

    // ---- Web search ----
    TPanel* pnlWebSearch = nullptr;
    QLineEdit* edWebSearchKeyWord = nullptr;
    QToolButton* spbWebSearch = nullptr;
    void edWebSearchKeyWordEnter();
    void edWebSearchKeyWordExit();
    void spbWebSearchClick();
    // Puts the engine's placeholder into the box.
    void ShowSearchHint();
    // Empties the box and lets it show its hint again (a new language).
    void ResetSearchBox();
    // The last hint box of the search, for the user (and tests).
    QMessageBox* SearchMessage() const { return fSearchMessage; }

    // ---- Web tabs ----
    QTabWidget* pgcMainWorkArea = nullptr;
    struct TWebTabSheet {
        TWebTabRecord Record;  // the record this sheet shows, kept with it
        QWidget* Sheet = nullptr;
        QStackedWidget* Pages = nullptr;  // the loading text, then the browser
        QLabel* LoadingText = nullptr;
        QWebEngineView* Browser = nullptr;
        bool Opened = false;  // the page was asked for (first showing)
        bool Shown = false;   // the page has loaded and covers the loading text
        bool HasIcon = false;
    };
    const std::vector<std::unique_ptr<TWebTabSheet>>& WebTabSheets() const { return fSheets; }
    void QuorvixClientGetWebTabs(const std::vector<TWebTabRecord>& records);
    // At logout every web tab goes (an empty report keeps none).
    void RemoveWebTabs() { QuorvixClientGetWebTabs({}); }
    void QuorvixClientDownloadFile(const QString& fileName);
    void OpenWebTabPage(TWebTabSheet& sheet);

private:
    // Names and captions a button of the page rows; returns it.
    QToolButton* NewPageButton(QToolButton* button, const QString& name, const QString& caption);
    QAction* NewPageAction(const QString& name, const QString& caption, const QString& key, const QString& page);
    void BuildPageControl();
    void BuildServicePanel();
    void LoadSheetIcon(TWebTabSheet& sheet);
    void WebTabLoaded(TWebTabSheet& sheet);
    void CurrentPageChanged(int index);
    QString UserHostConfigFile() const;

    TMainForm& fForm;
    TQuorvixClient& fClient;
    std::vector<std::unique_ptr<TWebTabSheet>> fSheets;
    QIcon fDefaultTabIcon;
    QPointer<QMessageBox> fSearchMessage;
};
