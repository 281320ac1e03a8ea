#pragma once
// The history browser "消息管理器": a tree of the conversations kept in the
// history store, a paged list of the selected conversation's messages with
// an HTML preview of the selected one, keyword search, deleting rows or a
// whole history, and reopening stored system messages. Every read and write
// goes through the history store.
#include "chat/manager/ManagerHost.h"
#include "chat/manager/MessageRowsModel.h"
#include "ui/contacts/TreeImages.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineView;
class QWidget;
class TQuorvixUser;

class TMessagesManagerForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    enum { KindRole = Qt::UserRole + 1, KeyRole };

    explicit TMessagesManagerForm(IManagerHost* host);
    ~TMessagesManagerForm() override;

    void ChangeColor(TColor color) override;

    // Selects the conversation of a login (letter case ignored); a login
    // with no node of its own gets one under the strangers folder.
    void SelectUserNode(const QString& login);
    void SelectTeamNode(int teamId);

    // The actions behind the buttons, for the main window and tests.
    void BuildTree();
    void btSearchClick();
    void btDelClick();
    void miDelMessageHistoryClick();
    void GotoPage(int page);

    int TotalCount() const { return fTotalCount; }
    int PageCount() const { return fPageCount; }
    int CurrentPage() const { return fCurrentPage; }
    TMessageRowsModel* Rows() const { return fRows; }
    QTreeWidgetItem* SystemNode() const { return fSystemNode; }
    QTreeWidgetItem* SearchNode() const { return fSearchNode; }
    // The node shown now, null when none.
    QTreeWidgetItem* SelectedNode() const;
    // The text of the last preview appended.
    const QString& PreviewHtml() const { return fPreviewHtml; }
    bool Searching() const { return fSearching; }

    QPushButton* btRefresh = nullptr;
    QPushButton* btDel = nullptr;
    QComboBox* cbSearchRange = nullptr;
    QLineEdit* edKeyword = nullptr;
    QPushButton* btSearch = nullptr;
    QTreeWidget* tvSenders = nullptr;
    QTreeView* lvContents = nullptr;
    QWidget* pnlPageSet = nullptr;
    QLabel* lblPages = nullptr;
    QComboBox* cbPageSize = nullptr;
    QPushButton* btFirst = nullptr;
    QPushButton* btPrev = nullptr;
    QPushButton* btNext = nullptr;
    QPushButton* btLast = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblSender = nullptr;
    QWebEngineView* WebBrowser = nullptr;
    QMenu* ppTreeNode = nullptr;
    QWidget* ProcessingForm = nullptr;  // the wait window while a search runs

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTreeWidgetItem* AddUserNode(QTreeWidgetItem* parent, const TQuorvixUser& user);
    QString UserCaption(const QString& login) const;
    void NodeChanged();
    void ClearList();
    void LoadMessagePage();
    void LoadSystemPage();
    void LoadPage();
    void UpdatePager();
    void RowChanged(const QModelIndex& current);
    QString MessagePreview(const TMessageSearchResult& message) const;
    void SelectionChanged();
    void RowDoubleClicked(const QModelIndex& index);
    void RunSearch(const QString& keyword);
    void ShowError(const QString& what, const std::exception& e);
    int PageSize() const;

    IManagerHost* fHost;
    TTreeImages fTreeImages;
    TMessageRowsModel* fRows;
    QTreeWidgetItem* fSystemNode = nullptr;
    QTreeWidgetItem* fSearchNode = nullptr;
    int fTotalCount = 0, fPageCount = 0, fCurrentPage = 0;
    int fTeamID = -1;
    QString fContactLogin, fOwnLogin;
    QString fPreviewHtml;
    bool fSearching = false;
    bool fPreviewReady = false;
};
