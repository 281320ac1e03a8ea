/*
 * Modal dialog for adding users: a count label, a three-column list of the chosen users and
 * OK/Cancel buttons, paired with a TSelUserForm picker created in the constructor. Whenever the
 * picker's selection changes, SelectionChanged rebuilds the list from the picker's logins, looking
 * each one up in the client. Every way out (the buttons, Escape, closing the window) goes through
 * Finish, which calls OnDone at most once and then closes. WA_DeleteOnClose makes Qt delete the
 * dialog afterwards. ChooseUsers sets the callback, ticks any preset logins and shows the dialog
 * without blocking.
 */
#include "chat/dialogs/pickers/AddUserForm.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/pickers/SelUserForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "ui/controls/QuorvixButton.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TAddUserForm::TAddUserForm(IDialogHost& host, QWidget* owner) : TQuorvixSkinForm(owner), fHost(host)
{
    // Qt deletes the form after it closes, so no pointer to it, including the one ChooseUsers
    // returns, may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Dialog, true);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("添加用户"));
    SetCustomCaption(QStringLiteral("添加用户"));
    auto* layout = new QVBoxLayout(this);
    lblState = new QLabel(QStringLiteral("选择了 0 个用户"), this);
    layout->addWidget(lblState);
    lvUsers = new QTreeWidget(this);
    lvUsers->setRootIsDecorated(false);
    lvUsers->setHeaderLabels({QStringLiteral("账号"), QStringLiteral("昵称"), QStringLiteral("个性签名")});
    lvUsers->setColumnWidth(0, 100);
    lvUsers->setColumnWidth(1, 138);
    lvUsers->setMinimumSize(420, 240);
    layout->addWidget(lvUsers);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btOK = new TQuorvixButton(this);
    btOK->setText(QStringLiteral("确定"));
    btOK->setMinimumSize(75, 23);
    btCancel = new TQuorvixButton(this);
    btCancel->setText(QStringLiteral("取消"));
    btCancel->setMinimumSize(75, 23);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(btCancel, &QPushButton::clicked, this, [this] { Finish(false); });
    ApplyHostLook(this, host);
    adjustSize();
    fPicker = new TSelUserForm(host, this);
    // This callback is what keeps lvUsers in step with the picker's ticks.
    fPicker->OnSelectionChanged = [this](TSelUserForm*) { SelectionChanged(); };
}

// QPointer becomes null if the picker was already destroyed, so nothing is deleted a second time.
TAddUserForm::~TAddUserForm() { delete fPicker.data(); }

TSelUserForm* TAddUserForm::Picker() const { return fPicker; }

void TAddUserForm::Preselect(const QStringList& logins)
{
    if (!fPicker)
        return;
    fPicker->PreselectLogins(logins);
    // Rebuilds the list at once so the rows and the count match the ticked logins.
    SelectionChanged();
}

void TAddUserForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    for (TQuorvixButton* b : {btOK, btCancel})
        if (b)
            b->ChangeColor(color);
}

QStringList TAddUserForm::GetUserList() const
{
    QStringList logins;
    // Column 0 holds the login, so this follows the picker's selection order, minus any logins the
    // client could not find.
    for (int i = 0; i < lvUsers->topLevelItemCount(); ++i)
        logins << lvUsers->topLevelItem(i)->text(0);
    return logins;
}

void TAddUserForm::SelectionChanged()
{
    // The list is rebuilt from scratch each time rather than updated in place.
    lvUsers->clear();
    if (fPicker)
        for (const QString& login : fPicker->GetSelectedLogins())
            if (const auto user = fHost.Client().FindUser(login)) {
                auto* row = new QTreeWidgetItem(lvUsers, {user->LoginName, user->GetShowName(), user->Watchword});
                // Stores State % 3 in the login column's user role. For non-negative states this
                // is 0 to 2; for example, State 4 stores 1.
                row->setData(0, Qt::UserRole, user->State % 3);
            }
    lblState->setText(QStringLiteral("选择了 %1 个用户").arg(lvUsers->topLevelItemCount()));
}

void TAddUserForm::Finish(bool ok)
{
    // close() below re-enters through closeEvent, which calls Finish(false). This flag stops that
    // second call from firing OnDone again with an empty list.
    if (fDone)
        return;
    fDone = true;
    if (OnDone)
        OnDone(ok ? GetUserList() : QStringList());
    close();
}

void TAddUserForm::moveEvent(QMoveEvent* event)
{
    TQuorvixSkinForm::moveEvent(event);
    // Docks only while visible, so moves that happen before the dialog is shown do not dock the
    // picker.
    if (fPicker && isVisible())
        fPicker->Dock();
}

void TAddUserForm::showEvent(QShowEvent* event)
{
    TQuorvixSkinForm::showEvent(event);
    if (fPicker)
        fPicker->Dock();
}

void TAddUserForm::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar counts as cancel. After OK this call does nothing, because fDone
    // is already set.
    Finish(false);
    TQuorvixSkinForm::closeEvent(event);
}

void TAddUserForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape cancels through Finish rather than the base handler, so OnDone still runs.
        Finish(false);
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

TAddUserForm* ChooseUsers(IDialogHost& host, QWidget* owner, std::function<void(const QStringList&)> done,
                          const QStringList& checked)
{
    auto* form = new TAddUserForm(host, owner);
    form->OnDone = std::move(done);
    // An empty list skips Preselect and leaves the picker untouched.
    if (!checked.isEmpty())
        form->Preselect(checked);
    PlaceCascaded(nullptr, form);
    form->show();
    // Returns at once; the result arrives only through done.
    return form;
}
