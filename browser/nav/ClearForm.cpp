/*
 * Builds the clear-data dialog for TGXNavigation: five rows each pair a check box with a button
 * that runs one TGXNavigation clear call, and a bottom button runs the ticked ones through
 * ClearSelected. Every clear goes through Run, which disables the whole dialog, shows a waiting
 * text and runs the work synchronously. On success Finished starts a one-second single-shot timer;
 * its timeout writes the done text and re-enables the dialog. On an exception the dialog is
 * re-enabled at once with a failure text. reject and closeEvent refuse to close while the dialog
 * is disabled, which covers both the work and that second.
 */
#include "ClearForm.h"

#include "Navigation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TGXClearForm::TGXClearForm(QWidget* parent, TGXNavigation* nav) : QDialog(parent), fNav(nav)
{
    setObjectName(QStringLiteral("TGXClearForm"));
    setWindowTitle(QStringLiteral("清理浏览记录"));
    auto* all = new QVBoxLayout(this);
    all->addWidget(new QLabel(QStringLiteral("选择要清除的信息："), this));
    auto* grid = new QGridLayout;
    all->addLayout(grid);
    // Creates one row: the new check box and button are stored into the member pointers through
    // the reference parameters, and the button is wired to Run with its own work, whatever the
    // check box state.
    auto row = [&](int r, const QString& box, bool checked, const QString& button, QCheckBox*& ckb,
                   QPushButton*& btn, std::function<void()> work) {
        ckb = new QCheckBox(box, this);
        ckb->setChecked(checked);
        btn = new QPushButton(button, this);
        // With auto-default off, pressing Enter in the dialog does not click whichever of these
        // buttons has focus.
        btn->setAutoDefault(false);
        grid->addWidget(ckb, r, 0);
        grid->addWidget(btn, r, 1);
        connect(btn, &QPushButton::clicked, this, [this, work] { Run(work); });
    };
    row(0, QStringLiteral("浏览临时文件"), true, QStringLiteral("清临时文件(&T)"), ckbTemporary, btnTemporary,
        [this] { fNav->ClearTemporaryFiles(); });
    row(1, QStringLiteral("浏览历史"), true, QStringLiteral("清浏览历史(&H)"), ckbHistory, btnHistory,
        [this] { fNav->ClearHistory(); });
    row(2, QStringLiteral("地址栏浏览历史"), true, QStringLiteral("清除地址栏(&A)"), ckbAddress, btnAddress,
        [this] { fNav->ClearTypedUrls(); });
    row(3, QStringLiteral("清除Cookies（不推荐）"), false, QStringLiteral("清除Cookies(&K)"), ckbCookies, btnCookies,
        [this] { fNav->ClearCookies(); });
    row(4, QStringLiteral("清除Caches"), false, QStringLiteral("清除Caches(&C)"), ckbCaches, btnCaches,
        [this] { fNav->ClearCaches(); });
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->hide();
    all->addWidget(lblStatus);
    auto* buttons = new QHBoxLayout;
    btnSelected = new QPushButton(QStringLiteral("清选中的项目(&D)"), this);
    btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnSelected->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnSelected);
    buttons->addWidget(btnExit);
    all->addLayout(buttons);
    connect(btnSelected, &QPushButton::clicked, this, [this] { Run([this] { ClearSelected(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    // Single-shot, one second: until it fires, the dialog stays disabled and cannot be closed.
    TimerShowFalse.setInterval(1000);
    TimerShowFalse.setSingleShot(true);
    connect(&TimerShowFalse, &QTimer::timeout, this, [this] {
        lblStatus->setText(QStringLiteral("清除完成"));
        setEnabled(true);
    });
}

TGXClearForm* TGXClearForm::ShowFor(QWidget* window, TGXNavigation* nav)
{
    // Only a direct child that is still visible is reused; a hidden one does not stop a new dialog
    // from being created.
    if (auto* open = window->findChild<TGXClearForm*>(QString(), Qt::FindDirectChildrenOnly))
        if (open->isVisible()) {
            open->raise();
            return open;
        }
    auto* form = new TGXClearForm(window, nav);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();  // window-modal without a nested event loop
    return form;
}

void TGXClearForm::ClearSelected()
{
    // The calls run in a fixed order whatever was ticked, and with both Caches and Cookies ticked
    // only ClearCaches runs.
    if (ckbHistory->isChecked())
        fNav->ClearHistory();
    if (ckbAddress->isChecked())
        fNav->ClearTypedUrls();
    if (ckbTemporary->isChecked())
        fNav->ClearTemporaryFiles();
    // Caches include all cookies; session cookies alone go when only cookies are asked for.
    if (ckbCaches->isChecked())
        fNav->ClearCaches();
    else if (ckbCookies->isChecked())
        fNav->ClearCookies();
}

void TGXClearForm::Run(const std::function<void()>& work)
{
    lblStatus->setText(QStringLiteral("正在清除，请稍候……"));
    lblStatus->show();
    // Stopping the timer keeps a pending timeout from re-enabling the dialog while this work is
    // still running.
    TimerShowFalse.stop();
    setEnabled(false);
    try {
        work();
    } catch (...) {
        setEnabled(true);
        lblStatus->setText(QStringLiteral("清除失败"));
        return;
    }
    Finished();
}

void TGXClearForm::Finished()
{
    TimerShowFalse.start();
}

void TGXClearForm::reject()
{
    // Esc and the exit button both go through reject; while the dialog is disabled they are
    // dropped without closing it.
    if (isEnabled())
        QDialog::reject();
}

void TGXClearForm::closeEvent(QCloseEvent* e)
{
    if (isEnabled())
        QDialog::closeEvent(e);
    else
        e->ignore();
}
