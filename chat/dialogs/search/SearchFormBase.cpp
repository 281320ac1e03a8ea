/*
 * Builds the shared search window as a stacked widget with two pages. The setup page holds
 * subclass criteria in fSetupLayout plus search and close buttons. The result page holds an info
 * label, the result tree, back, paging and close buttons, and a bar that subclasses fill. Search
 * calls the subclass's SendSearch first and switches pages only when it succeeds. The result later
 * arrives through ShowResult, which adopts the server's page index and sets the paging buttons
 * from SearchPaging. fPageIndex starts at 1, the back button resets it, and Page moves it before
 * each paged search.
 */
#include "chat/dialogs/search/SearchFormBase.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "ui/controls/QuorvixButton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TSearchFormBase::TSearchFormBase(IDialogHost& host, const QString& caption, const QStringList& columns,
                                 const QList<int>& widths)
    : TQuorvixSkinForm(nullptr), fHost(host), fTreeImages(host.ProgramFolder())
{
    // Closing by button or Escape deletes the window, so the subclass destructors run and
    // unregister it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    SetCustomCaption(caption);

    auto* layout = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    layout->addWidget(PageControl);

    tsSetup = new QWidget(PageControl);
    auto* setup = new QVBoxLayout(tsSetup);
    // The criteria layout sits above a stretch, keeping the criteria at the top and the buttons at
    // the bottom.
    fSetupLayout = new QVBoxLayout();
    setup->addLayout(fSetupLayout);
    setup->addStretch();
    auto* setupButtons = new QHBoxLayout();
    setupButtons->addStretch();
    btSearch = AddDialogButton(tsSetup, setupButtons, QStringLiteral("查找"));
    btClose = AddDialogButton(tsSetup, setupButtons, QStringLiteral("关闭"));
    setup->addLayout(setupButtons);
    PageControl->addWidget(tsSetup);

    tsResult = new QWidget(PageControl);
    auto* result = new QVBoxLayout(tsResult);
    lbResultInfo = new QLabel(QStringLiteral("0 条记录。第 0 页，共 0 页"), tsResult);
    result->addWidget(lbResultInfo);
    lvSearchResult = new QTreeWidget(tsResult);
    lvSearchResult->setRootIsDecorated(false);
    lvSearchResult->setHeaderLabels(columns);
    lvSearchResult->setSelectionMode(QAbstractItemView::SingleSelection);
    // Widths are applied by position; a column without a width keeps the default.
    for (int i = 0; i < widths.size(); ++i)
        lvSearchResult->setColumnWidth(i, widths[i]);
    lvSearchResult->setMinimumSize(400, 220);
    result->addWidget(lvSearchResult);
    auto* resultButtons = new QHBoxLayout();
    btPrev = AddDialogButton(tsResult, resultButtons, QStringLiteral("上一步"));
    // Subclasses add their row buttons to this container's layout; zero margins line them up with
    // the other buttons.
    fResultButtons = new QWidget(tsResult);
    new QHBoxLayout(fResultButtons);
    fResultButtons->layout()->setContentsMargins(0, 0, 0, 0);
    resultButtons->addWidget(fResultButtons);
    resultButtons->addStretch();
    btPrevPage = AddDialogButton(tsResult, resultButtons, QStringLiteral("上页"));
    btNextPage = AddDialogButton(tsResult, resultButtons, QStringLiteral("下页"));
    btClose2 = AddDialogButton(tsResult, resultButtons, QStringLiteral("关闭"));
    result->addLayout(resultButtons);
    PageControl->addWidget(tsResult);
    // Paging stays off until the first result reports the page count.
    btPrevPage->setEnabled(false);
    btNextPage->setEnabled(false);

    connect(btSearch, &QPushButton::clicked, this, [this] { Search(); });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btClose2, &QPushButton::clicked, this, &QWidget::close);
    // Going back resets to page 1, so the next search starts over; the list itself is left as it
    // is.
    connect(btPrev, &QPushButton::clicked, this, [this] {
        fPageIndex = 1;
        PageControl->setCurrentWidget(tsSetup);
    });
    connect(btPrevPage, &QPushButton::clicked, this, [this] { Page(-1); });
    connect(btNextPage, &QPushButton::clicked, this, [this] { Page(+1); });
    connect(lvSearchResult, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateRowButtons(); });

    // Runs before the subclass constructor adds its widgets, so subclasses colour their own
    // buttons.
    ApplyHostLook(this, host);
}

void TSearchFormBase::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    // Recolours every button child, including those added by subclasses.
    for (TQuorvixButton* b : findChildren<TQuorvixButton*>())
        b->ChangeColor(color);
}

void TSearchFormBase::Refuse(const QString& text) { ShowHintBox(this, text); }

void TSearchFormBase::Search()
{
    // On refusal nothing changes: page, list and label stay as they were.
    if (!SendSearch())
        return;
    lvSearchResult->clear();
    lbResultInfo->setText(QStringLiteral("查询中..."));
    PageControl->setCurrentWidget(tsResult);
}

void TSearchFormBase::Page(int delta)
{
    // The button stays off until the next result, so a double click sends once.
    (delta < 0 ? btPrevPage : btNextPage)->setEnabled(false);
    // From page 2, Next gives 3 and Search sends page 3; Prev gives 1. The other paging button
    // keeps its state.
    fPageIndex += delta;
    lvSearchResult->clear();
    Search();
}

void TSearchFormBase::ShowResult(int recordCount, int pageCount, int pageIndex, const QList<QStringList>& rows,
                                 const QList<int>& states)
{
    // The server's page index replaces the local one, so the label and later paging follow the
    // reply.
    fPageIndex = pageIndex;
    // For example, 45 records on 3 pages at page 2 enables both buttons; at page 3 only Prev stays
    // on.
    const TSearchPaging paging = SearchPaging(recordCount, pageCount, pageIndex);
    lbResultInfo->setText(paging.Info);
    btNextPage->setEnabled(paging.NextPage);
    btPrevPage->setEnabled(paging.PrevPage);
    lvSearchResult->clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(lvSearchResult, rows[i]);
        // states may be shorter than rows or empty; team results pass none and get the team icon.
        if (i < states.size())
            item->setData(0, Qt::UserRole, states[i]);
        // People by their state; teams (no states) by the team picture.
        item->setIcon(0, states.isEmpty() ? fTreeImages.Icon(tiTeam) : fTreeImages.StateIcon(states.value(i)));
    }
    // The clear removed the old current item, so the row buttons are re-evaluated.
    UpdateRowButtons();
    PageControl->setCurrentWidget(tsResult);
}

void TSearchFormBase::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, which also deletes it because of the delete-on-close attribute.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}
