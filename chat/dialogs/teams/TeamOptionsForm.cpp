/*
 * Shows and edits one team's settings in a two-page window: basic information, and a member list
 * whose rows keep the login, manager mark and state in item data. ShowTeam fills every widget from
 * a TQuorvixTeam while fFilling keeps those changes from enabling Save. Later edits, picker
 * changes, removals and manager toggles do enable it. Save compares the edited values with the
 * team and sends only the parts that differ. Forms sit in FormRegistry, are matched to a host and
 * a team ID, and the free functions open, refresh, close and restyle them from outside.
 */
#include "chat/dialogs/teams/TeamOptionsForm.h"

#include "chat/dialogs/common/AnsiLimit.h"
#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/common/FormRegistry.h"
#include "chat/dialogs/pickers/SelUserForm.h"
#include "chat/dialogs/requests/AddFriendForm.h"
#include "chat/dialogs/teams/TeamOptionsRules.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/protocol/QuorvixException.h"
#include "ui/controls/QuorvixButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

const std::vector<TTeamOptionsForm*>& TeamOptionsFormList() { return FormRegistry<TTeamOptionsForm>().Forms(); }

// Row data in column 0: Qt::UserRole holds the login, and the column text is rebuilt from it.
// kManagerRole holds the manager mark, and kStateRole holds the user's State % 3.
static const int kManagerRole = Qt::UserRole + 1;
static const int kStateRole = Qt::UserRole + 2;

TTeamOptionsForm::TTeamOptionsForm(IDialogHost& host)
    : TQuorvixSkinForm(nullptr), fHost(host), fTreeImages(host.ProgramFolder())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Registered in the constructor and removed in the destructor, so the registry lists exactly
    // the live forms.
    FormRegistry<TTeamOptionsForm>().Add(this);
    setWindowTitle(QStringLiteral("群设置"));
    SetCustomCaption(QStringLiteral("群设置"));

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    LVOptions = new QListWidget(this);
    LVOptions->addItems({QStringLiteral("基本资料"), QStringLiteral("成员列表")});
    LVOptions->setFixedWidth(96);
    body->addWidget(LVOptions);
    auto* right = new QVBoxLayout();
    lbOptionIndex = new QLabel(this);
    right->addWidget(lbOptionIndex);
    PageControl = new QStackedWidget(this);
    right->addWidget(PageControl);
    body->addLayout(right);
    layout->addLayout(body);

    auto* tsTeamInfo = new QWidget(PageControl);
    auto* info = new QFormLayout(tsTeamInfo);
    edTeamID = new QLineEdit(tsTeamInfo);
    edTeamID->setReadOnly(true);
    info->addRow(QStringLiteral("群号码:"), edTeamID);
    edTeamCaption = new QLineEdit(tsTeamInfo);
    LimitAnsiBytes(edTeamCaption, 50);
    info->addRow(QStringLiteral("群名称:"), edTeamCaption);
    edTeamCreater = new QLineEdit(tsTeamInfo);
    edTeamCreater->setReadOnly(true);
    info->addRow(QStringLiteral("创建人:"), edTeamCreater);
    cbValidate = new QComboBox(tsTeamInfo);
    cbValidate->addItems({QStringLiteral("任何人都可以直接加入该群"), QStringLiteral("需要通过身份验证才能加入该群"),
                          QStringLiteral("任何人都不能加入该群")});
    info->addRow(QStringLiteral("身份验证:"), cbValidate);
    mmTeamCallBoard = new QPlainTextEdit(tsTeamInfo);
    LimitAnsiBytes(mmTeamCallBoard, 255);
    info->addRow(QStringLiteral("群内公告(仅成员可见):"), mmTeamCallBoard);
    mmTeamIntro = new QPlainTextEdit(tsTeamInfo);
    LimitAnsiBytes(mmTeamIntro, 255);
    info->addRow(QStringLiteral("群的简介(任何人可见):"), mmTeamIntro);
    PageControl->addWidget(tsTeamInfo);

    auto* tsTeamMember = new QWidget(PageControl);
    auto* memberLayout = new QHBoxLayout(tsTeamMember);
    lvTeamMembers = new QTreeWidget(tsTeamMember);
    lvTeamMembers->setRootIsDecorated(false);
    lvTeamMembers->setHeaderLabels({QStringLiteral("账号"), QStringLiteral("呢称")});
    lvTeamMembers->setColumnWidth(0, 108);
    lvTeamMembers->setColumnWidth(1, 158);
    memberLayout->addWidget(lvTeamMembers);
    auto* memberButtons = new QVBoxLayout();
    const auto button = [this](const QString& text, QBoxLayout* row) { return AddDialogButton(this, row, text); };
    btSelMember = button(QStringLiteral("设置成员>>"), memberButtons);
    btRemoveMember = button(QStringLiteral("删除该成员"), memberButtons);
    btAddFriend = button(QStringLiteral("加为好友"), memberButtons);
    btAddToManagers = button(QStringLiteral("设置管理员"), memberButtons);
    btRemoveFromManagers = button(QStringLiteral("取消管理员"), memberButtons);
    memberButtons->addStretch();
    memberLayout->addLayout(memberButtons);
    PageControl->addWidget(tsTeamMember);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btOK = button(QStringLiteral("保存"), buttons);
    btCancel = button(QStringLiteral("关闭"), buttons);
    layout->addLayout(buttons);
    // Save stays disabled until something is actually changed; ShowTeam disables it again after
    // each fill.
    btOK->setEnabled(false);

    connect(LVOptions, &QListWidget::currentRowChanged, this, [this](int row) { ChoosePage(row); });
    connect(lvTeamMembers, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(lvTeamMembers, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { fHost.ShowUserInformation(row->text(0)); });
    connect(btSelMember, &QPushButton::clicked, this, [this] { TogglePicker(); });
    connect(btRemoveMember, &QPushButton::clicked, this, [this] { RemoveMember(); });
    connect(btAddToManagers, &QPushButton::clicked, this, [this] { ToggleManager(); });
    // Both manager buttons call the same toggle. UpdateButtons enables only the one that fits the
    // selected row, so the toggle acts as add or remove.
    connect(btRemoveFromManagers, &QPushButton::clicked, this, [this] { ToggleManager(); });
    connect(btAddFriend, &QPushButton::clicked, this, [this] {
        if (const QTreeWidgetItem* row = lvTeamMembers->currentItem())
            ShowAddFriendForm(fHost, row->text(0), row->text(1), QString(), false);
    });
    connect(btOK, &QPushButton::clicked, this, [this] { Save(); });
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    // Shared by every editable field; while ShowTeam is filling the widgets, fFilling suppresses
    // it so loading a team does not count as an edit.
    auto edited = [this] {
        if (!fFilling)
            btOK->setEnabled(true);
    };
    connect(edTeamCaption, &QLineEdit::textChanged, this, edited);
    connect(cbValidate, &QComboBox::currentIndexChanged, this, edited);
    connect(mmTeamCallBoard, &QPlainTextEdit::textChanged, this, edited);
    connect(mmTeamIntro, &QPlainTextEdit::textChanged, this, edited);

    // Set after the connections so the row change reaches ChoosePage and the heading is filled.
    LVOptions->setCurrentRow(0);
    ApplyHostLook(this, host);
    resize(560, 380);
}

TTeamOptionsForm::~TTeamOptionsForm()
{
    delete fPicker.data();
    FormRegistry<TTeamOptionsForm>().Remove(this);
}

void TTeamOptionsForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    // Recolors every skin button found among the form's children, including the member page
    // buttons.
    for (TQuorvixButton* b : findChildren<TQuorvixButton*>())
        b->ChangeColor(color);
}

bool TTeamOptionsForm::IsManagerRow(const QTreeWidgetItem* row) { return row->data(0, kManagerRole).toBool(); }

// The column 0 text is rewritten from the login in Qt::UserRole, and managers are shown in bold
// with a tooltip.
void TTeamOptionsForm::SetManagerMark(QTreeWidgetItem* row, bool manager)
{
    row->setData(0, kManagerRole, manager);
    row->setText(0, row->data(0, Qt::UserRole).toString());
    QFont font = row->font(0);
    font.setBold(manager);
    row->setFont(0, font);
    row->setToolTip(0, manager ? QStringLiteral("管理员") : QString());
}

// The shown name is the member's name card in this team when useNameCard is set, and otherwise the
// user's display name.
QTreeWidgetItem* TTeamOptionsForm::AddRow(const QString& login, bool useNameCard)
{
    const auto user = fHost.Client().FindUser(login);
    QString name;
    if (useNameCard && fTeam)
        name = fTeam->GetMemberRemark(login);
    if (name.isEmpty() && user)
        name = user->GetShowName();
    auto* row = new QTreeWidgetItem(lvTeamMembers);
    // A member the engine has no record of keeps a row under its login, so
    // that saving does not drop it from the team.
    const QString shownLogin = user ? user->LoginName : login;
    row->setData(0, Qt::UserRole, shownLogin);
    row->setText(1, name);
    row->setData(0, kStateRole, user ? user->State % 3 : 0);
    row->setIcon(0, fTreeImages.StateIcon(user ? user->State : 0));
    // Managers is a newline-separated list, and wrapping both sides in newlines makes this a
    // whole-entry match. For example, "ann\nbob" becomes "\nann\nbob\n", which holds "\nbob\n" but
    // not "\nbo\n". The creator is always marked as a manager.
    const bool manager =
        (fTeam && (QLatin1Char('\n') + fTeam->Managers + QLatin1Char('\n'))
                      .contains(QLatin1Char('\n') + shownLogin + QLatin1Char('\n'))) ||
        (fTeam && shownLogin.compare(fTeam->Creator, Qt::CaseInsensitive) == 0);
    SetManagerMark(row, manager);
    return row;
}

// Returns logins in row order. With managersOnly set it keeps only marked rows, which include the
// creator's row.
QStringList TTeamOptionsForm::RowLogins(bool managersOnly) const
{
    QStringList logins;
    for (int i = 0; i < lvTeamMembers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvTeamMembers->topLevelItem(i);
        if (!managersOnly || IsManagerRow(row))
            logins << row->data(0, Qt::UserRole).toString();
    }
    return logins;
}

// Enables every widget on both pages; ShowTeam narrows this afterwards for users who are not the
// creator.
void TTeamOptionsForm::SetEditable(bool enabled)
{
    for (QWidget* w : PageControl->findChildren<QWidget*>())
        w->setEnabled(enabled);
}

void TTeamOptionsForm::ShowTeam(const std::shared_ptr<TQuorvixTeam>& team)
{
    fFilling = true;
    fTeam = team;
    lvTeamMembers->clear();
    // With no team the list stays empty and the pages are disabled, so nothing can be edited or
    // saved.
    if (!team) {
        SetEditable(false);
        fFilling = false;
        return;
    }
    fTeamID = team->TeamID;
    const QString caption = QStringLiteral("群设置 - ") + team->Caption;
    setWindowTitle(caption);
    SetCustomCaption(caption);
    edTeamID->setText(QString::number(team->TeamID));
    edTeamCreater->setText(team->Creator);
    edTeamCaption->setText(team->Caption);
    // A stored rule outside 0..2 is shown as the first item.
    cbValidate->setCurrentIndex(team->Validate <= 2 ? team->Validate : 0);
    LoadText(mmTeamCallBoard, team->CallBoard);
    LoadText(mmTeamIntro, team->Intro);
    // Members is newline-separated; blank or space-only entries get no row.
    for (const QString& entry : team->Members.split(QLatin1Char('\n')))
        if (!entry.trimmed().isEmpty())
            AddRow(entry.trimmed(), true);
    SetEditable(true);
    // Only the creator may change the name, notice, introduction and join rule; the comparison
    // ignores case.
    const bool creator = fHost.Client().LoginName().compare(team->Creator, Qt::CaseInsensitive) == 0;
    edTeamCaption->setReadOnly(!creator);
    mmTeamCallBoard->setReadOnly(!creator);
    mmTeamIntro->setReadOnly(!creator);
    cbValidate->setEnabled(creator);
    if (lvTeamMembers->topLevelItemCount() > 0)
        lvTeamMembers->setCurrentItem(lvTeamMembers->topLevelItem(0));
    UpdateMemberCount();
    UpdateButtons();
    btOK->setEnabled(false);
    fFilling = false;
}

void TTeamOptionsForm::ChoosePage(int index)
{
    // Row -1 means the list has no current row.
    if (index < 0)
        return;
    PageControl->setCurrentIndex(index);
    lbOptionIndex->setText(QLatin1Char(' ') + LVOptions->item(index)->text());
    // Leaving the member page closes the picker and resets its button label, so the picker is open
    // only beside the member page.
    if (index == 1) {
        UpdateMemberCount();
    } else if (fPicker) {
        delete fPicker.data();
        btSelMember->setText(QStringLiteral("设置成员>>"));
    }
}

void TTeamOptionsForm::UpdateMemberCount()
{
    if (PageControl->currentIndex() == 1)
        lbOptionIndex->setText(QStringLiteral(" %1（已添加 %2 个成员）")
                                   .arg(LVOptions->item(1)->text())
                                   .arg(lvTeamMembers->topLevelItemCount()));
}

// The button rules live in TeamMemberButtons, which gets the own login, the creator, the stored
// managers, the selected login (empty when no row is selected), the row's manager mark and whether
// that login is a friend.
void TTeamOptionsForm::UpdateButtons()
{
    if (!fTeam)
        return;
    const QTreeWidgetItem* row = lvTeamMembers->currentItem();
    const bool selected = row && row->isSelected();
    const QString login = selected ? row->data(0, Qt::UserRole).toString() : QString();
    const TTeamMemberButtons b =
        TeamMemberButtons(fHost.Client().LoginName(), fTeam->Creator, fTeam->Managers, login,
                          selected && IsManagerRow(row), fHost.Client().Model().Friends.Contains(login));
    btSelMember->setEnabled(b.SelMember);
    btRemoveMember->setEnabled(b.RemoveMember);
    btAddToManagers->setEnabled(b.AddToManagers);
    btRemoveFromManagers->setEnabled(b.RemoveFromManagers);
    btAddFriend->setEnabled(b.AddFriend);
}

void TTeamOptionsForm::TogglePicker()
{
    if (fPicker) {
        delete fPicker.data();
        btSelMember->setText(QStringLiteral("设置成员>>"));
        return;
    }
    // The picker starts with every listed member already selected, so confirming it unchanged
    // keeps the same members.
    fPicker = new TSelUserForm(fHost, this);
    fPicker->PreselectLogins(RowLogins(false));
    fPicker->OnSelectionChanged = [this](TSelUserForm*) { MembersPicked(); };
    fPicker->Dock();
    btSelMember->setText(QStringLiteral("设置成员<<"));
}

// Each rebuild lists the own login first, then the picked users the client knows, then the creator
// if not yet listed, so the creator is never dropped. Manager marks are recomputed from fTeam, so
// marks toggled earlier are replaced.
void TTeamOptionsForm::MembersPicked()
{
    if (!fPicker || !fTeam)
        return;
    lvTeamMembers->clear();
    const QString own = fHost.Client().LoginName();
    AddRow(own, false);
    bool creatorListed = own.compare(fTeam->Creator, Qt::CaseInsensitive) == 0;
    for (const QString& login : fPicker->GetSelectedLogins()) {
        if (!fHost.Client().FindUser(login))
            continue;
        AddRow(login, false);
        creatorListed = creatorListed || login.compare(fTeam->Creator, Qt::CaseInsensitive) == 0;
    }
    if (!creatorListed)
        AddRow(fTeam->Creator, false);
    UpdateMemberCount();
    UpdateButtons();
    btOK->setEnabled(true);
}

void TTeamOptionsForm::RemoveMember()
{
    // The index is -1 when no row is current.
    const int index = lvTeamMembers->indexOfTopLevelItem(lvTeamMembers->currentItem());
    if (index < 0)
        return;
    delete lvTeamMembers->takeTopLevelItem(index);
    // The row that moved into the removed slot becomes current. After removing the last row
    // nothing is selected.
    if (index < lvTeamMembers->topLevelItemCount())
        lvTeamMembers->setCurrentItem(lvTeamMembers->topLevelItem(index));
    btOK->setEnabled(true);
    UpdateMemberCount();
    UpdateButtons();
}

void TTeamOptionsForm::ToggleManager()
{
    QTreeWidgetItem* row = lvTeamMembers->currentItem();
    if (!row)
        return;
    SetManagerMark(row, !IsManagerRow(row));
    btOK->setEnabled(true);
    UpdateButtons();
}

void TTeamOptionsForm::Save()
{
    if (!fTeam)
        return;
    // Checked before anything is sent, so an oversized list sends none of the three updates.
    if (lvTeamMembers->topLevelItemCount() > TQuorvixTeam::MaxTeamMembers) {
        ShowHintBox(this, QStringLiteral("群的成员人数不允许超过 %1 人！").arg(TQuorvixTeam::MaxTeamMembers));
        return;
    }
    const QString caption = edTeamCaption->text().trimmed();
    const QString callBoard = mmTeamCallBoard->toPlainText().trimmed();
    const QString intro = mmTeamIntro->toPlainText().trimmed();
    const int validate = cbValidate->currentIndex();
    const QStringList members = RowLogins(false);
    const QStringList managers = RowLogins(true);
    TQuorvixClient& client = fHost.Client();
    try {
        // Each part is sent only if it differs from the loaded team. If one call throws, the later
        // ones are skipped and Save stays enabled for another try.
        if (caption != fTeam->Caption || callBoard != fTeam->CallBoard || intro != fTeam->Intro ||
            validate != fTeam->Validate)
            client.ModifyTeamInfo(fTeam->TeamID, caption, callBoard, intro, uint8_t(validate));
        // TeamListDiffers compares the row list with the stored newline-separated list.
        if (TeamListDiffers(members, fTeam->Members))
            client.SetTeamMembers(fTeam->TeamID, members);
        if (TeamListDiffers(managers, fTeam->Managers))
            client.SetTeamManagers(fTeam->TeamID, managers);
    } catch (const std::exception& e) {
        ShowHintBox(this, ExceptionMessage(e));
        return;
    }
    btOK->setEnabled(false);
}

// Matching ignores case; only the name column and the state role are updated.
void TTeamOptionsForm::RefreshMember(const TQuorvixUser& user)
{
    for (int i = 0; i < lvTeamMembers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvTeamMembers->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toString().compare(user.LoginName, Qt::CaseInsensitive) == 0) {
            row->setText(1, user.GetShowName());
            row->setData(0, kStateRole, user.State % 3);
        }
    }
}

void TTeamOptionsForm::moveEvent(QMoveEvent* event)
{
    TQuorvixSkinForm::moveEvent(event);
    if (fPicker)
        fPicker->Dock();
}

void TTeamOptionsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

// An open form for the same team ID on this host is reused. A new one is cascaded from this host's
// last form. ShowTeam runs in both cases, so reopening reloads the team over any unsaved edits.
TTeamOptionsForm* ShowTeamOptions(IDialogHost& host, const std::shared_ptr<TQuorvixTeam>& team)
{
    if (!team)
        return nullptr;
    const int id = team->TeamID;
    TTeamOptionsForm* form = FormRegistry<TTeamOptionsForm>().Find(&host, [id](TTeamOptionsForm* f) { return f->TeamID() == id; });
    if (!form) {
        TTeamOptionsForm* previous = FormRegistry<TTeamOptionsForm>().Last(&host);
        form = new TTeamOptionsForm(host);
        PlaceCascaded(previous, form);
    }
    form->show();
    ForceForegroundWindow(form);
    form->ShowTeam(team);
    return form;
}

// Only refreshes a form that is already open; no window is opened.
void RefreshTeamOptionsForm(IDialogHost& host, const std::shared_ptr<TQuorvixTeam>& team)
{
    if (!team)
        return;
    const int id = team->TeamID;
    if (TTeamOptionsForm* f = FormRegistry<TTeamOptionsForm>().Find(&host, [id](TTeamOptionsForm* f) { return f->TeamID() == id; }))
        f->ShowTeam(team);
}

void CloseTeamOptionsForm(IDialogHost& host, int teamId)
{
    if (TTeamOptionsForm* f = FormRegistry<TTeamOptionsForm>().Find(&host, [teamId](TTeamOptionsForm* f) { return f->TeamID() == teamId; })) {
        // Removed from the registry at once so lookups stop finding it before deleteLater runs.
        // The destructor's Remove then finds nothing left to remove.
        FormRegistry<TTeamOptionsForm>().Remove(f);
        f->hide();
        f->deleteLater();
    }
}

void RefreshTeamOptionsMember(IDialogHost& host, const TQuorvixUser& user)
{
    for (TTeamOptionsForm* f : FormRegistry<TTeamOptionsForm>().Forms())
        if (&f->Host() == &host)
            f->RefreshMember(user);
}

void FreeAllTeamOptionsForms(IDialogHost& host)
{
    // A copy, because CloseTeamOptionsForm removes entries from the registry while the loop runs.
    const std::vector<TTeamOptionsForm*> forms = FormRegistry<TTeamOptionsForm>().Forms();
    for (TTeamOptionsForm* f : forms)
        if (&f->Host() == &host)
            CloseTeamOptionsForm(host, f->TeamID());
}

// Applies to forms of every host, not only one.
void ApplySkinToTeamOptionsForms(const QString& skinName)
{
    for (TTeamOptionsForm* f : FormRegistry<TTeamOptionsForm>().Forms())
        f->SetSkin(skinName);
}
