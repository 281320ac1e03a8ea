#pragma once
// What the user and team search windows share: a setup page and a result
// page (tabs hidden), the result list, paging by page index (from 1) and the
// two close buttons. A subclass adds its criteria and sends its request.
#include "chat/dialogs/search/SearchRules.h"
#include "ui/contacts/TreeImages.h"
#include "ui/skin/QuorvixSkinForm.h"

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;
class TQuorvixButton;
class IDialogHost;

class TSearchFormBase : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TSearchFormBase(IDialogHost& host, const QString& caption, const QStringList& columns, const QList<int>& widths);

    IDialogHost& Host() const { return fHost; }
    int PageIndex() const { return fPageIndex; }
    void ChangeColor(TColor color) override;

    QStackedWidget* PageControl = nullptr;
    QWidget* tsSetup = nullptr;
    QWidget* tsResult = nullptr;
    QLabel* lbResultInfo = nullptr;
    QTreeWidget* lvSearchResult = nullptr;
    TQuorvixButton* btSearch = nullptr;
    TQuorvixButton* btClose = nullptr;
    TQuorvixButton* btPrev = nullptr;
    TQuorvixButton* btPrevPage = nullptr;
    TQuorvixButton* btNextPage = nullptr;
    TQuorvixButton* btClose2 = nullptr;

protected:
    // Sends the request for the current page; false when the criteria were
    // refused (the window said why).
    virtual bool SendSearch() = 0;
    // Selection changed or a result arrived: enable the row buttons.
    virtual void UpdateRowButtons() = 0;
    // The caller's result: paging state, then the rows (one string list each).
    void ShowResult(int recordCount, int pageCount, int pageIndex, const QList<QStringList>& rows,
                    const QList<int>& states);
    // Runs a search (also for paging): on success the list is cleared and
    // the result page shows "查询中...".
    void Search();
    // A button row of the result page, left of the paging buttons.
    QWidget* ResultButtonBar() const { return fResultButtons; }
    // The criteria area of the setup page.
    QVBoxLayout* SetupLayout() const { return fSetupLayout; }
    void keyPressEvent(QKeyEvent* event) override;
    // Refuses a request: the box the window shows.
    void Refuse(const QString& text);

    IDialogHost& fHost;
    TTreeImages fTreeImages;

private:
    void Page(int delta);

    int fPageIndex = 1;
    QWidget* fResultButtons = nullptr;
    QVBoxLayout* fSetupLayout = nullptr;
};
