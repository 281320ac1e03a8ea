/*
 * A modal dialog that lists the engine's friend groups, leaving out the default one, and sends
 * add, delete and rename requests through the host's client. The list itself changes only in
 * GroupAdded, GroupDeleted and GroupRenamed, which find items by the group id kept in each item's
 * Qt::UserRole. There is one form per host in the OpenWindows registry. ShowGroupManager creates
 * and registers it or reuses it, and the destructor unregisters it. A new name is checked
 * case-insensitively against the host's reserved names, the listed captions and every engine group
 * name.
 */
#include "chat/dialogs/groups/GroupManagerForm.h"
#include "chat/dialogs/common/FormRegistry.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/groups/GroupNames.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/Group.h"
#include "engine/protocol/QuorvixException.h"
#include "ui/controls/QuorvixButton.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

// Takes every engine group, the default one too, so a new name cannot match a group the list
// leaves out.
static QStringList EngineGroupNames(IDialogHost& host)
{
    QStringList names;
    const auto& groups = host.Client().Model().Groups;
    for (int i = 0; i < groups.Count(); ++i)
        names << groups.At(i)->Name;
    return names;
}

// Asks for a name and sends the add request unless the name is taken.
static void AddGroupStep(IDialogHost& host, QWidget* owner, const QStringList& listed)
{
    // The list snapshot is captured by value when the box opens. The owner is held through a
    // QPointer, so a closed form reads as null here.
    MyInputBox(
        QStringLiteral("添加组"), QStringLiteral("请输入组名称"), QString(), MaxGroupNameLength,
        [&host, owner = QPointer<QWidget>(owner), listed](const QString& answer) {
            const QString name = answer.trimmed();
            if (name.isEmpty())
                return;
            // Case-insensitive: "Work" counts as taken when "work" exists in any of the three
            // sources.
            if (GroupNameTaken(name, host.ReservedGroupNames(), listed + EngineGroupNames(host))) {
                ShowHintBox(owner, QStringLiteral("组已存在"));
                return;
            }
            // Only a request is sent here; the list gains the item when the server's confirmation
            // reaches GroupAdded.
            host.Client().AddGroup(name);
        },
        owner);
}

// WA_DeleteOnClose frees the form on close, so the destructor runs and clears the registry entry.
TGroupManagerForm::TGroupManagerForm(IDialogHost& host) : TQuorvixSkinForm(host.HostWindow()), fHost(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Dialog, true);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("管理组"));
    SetCustomCaption(QStringLiteral("管理组"));

    auto* layout = new QHBoxLayout(this);
    gbGroups = new QGroupBox(this);
    auto* listLayout = new QVBoxLayout(gbGroups);
    ListBox = new QListWidget(gbGroups);
    ListBox->setMinimumSize(200, 220);
    listLayout->addWidget(ListBox);
    layout->addWidget(gbGroups);
    auto* buttons = new QVBoxLayout();
    const auto button = [&](const QString& text) { return AddDialogButton(this, buttons, text); };
    btAdd = button(QStringLiteral("添加组"));
    btDel = button(QStringLiteral("删除组"));
    btRename = button(QStringLiteral("重命名组"));
    buttons->addStretch();
    btCancel = button(QStringLiteral("关闭"));
    layout->addLayout(buttons);

    // The default group is skipped in any letter case. Each item keeps the group id in
    // Qt::UserRole for ItemOf.
    const auto& groups = host.Client().Model().Groups;
    for (int i = 0; i < groups.Count(); ++i) {
        if (groups.At(i)->Name.compare(DefaultGroupName(), Qt::CaseInsensitive) == 0)
            continue;
        auto* item = new QListWidgetItem(groups.At(i)->Name, ListBox);
        item->setData(Qt::UserRole, groups.At(i)->ID);
    }
    connect(ListBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(btAdd, &QPushButton::clicked, this, [this] { StartAddGroup(); });
    connect(btDel, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btRename, &QPushButton::clicked, this, [this] { RenameClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    // Nothing is selected yet, so this starts with delete and rename disabled.
    UpdateButtons();
    ApplyHostLook(this, host);
    adjustSize();
}

// Clears the entry so that GroupManagerWindow and ShowGroupManager stop finding this form.
TGroupManagerForm::~TGroupManagerForm() { OpenWindows<TGroupManagerForm>().remove(&fHost); }

void TGroupManagerForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    // Skips any button pointer that is still nullptr.
    for (TQuorvixButton* b : {btAdd, btDel, btRename, btCancel})
        if (b)
            b->ChangeColor(color);
}

void TGroupManagerForm::UpdateButtons()
{
    const bool selected = !ListBox->selectedItems().isEmpty();
    btDel->setEnabled(selected);
    btRename->setEnabled(selected);
}

QStringList TGroupManagerForm::ListedNames() const
{
    QStringList names;
    for (int i = 0; i < ListBox->count(); ++i)
        names << ListBox->item(i)->text();
    return names;
}

// A linear search by stored id. It returns nullptr for ids that are not listed, such as the
// default group or an item already removed.
QListWidgetItem* TGroupManagerForm::ItemOf(const QString& groupId) const
{
    for (int i = 0; i < ListBox->count(); ++i)
        if (ListBox->item(i)->data(Qt::UserRole).toString() == groupId)
            return ListBox->item(i);
    return nullptr;
}

void TGroupManagerForm::StartAddGroup() { AddGroupStep(fHost, this, ListedNames()); }

// The ids of every engine group with that caption (with letter case).
static QStringList GroupIdsNamed(IDialogHost& host, const QString& name)
{
    QStringList ids;
    const auto& groups = host.Client().Model().Groups;
    for (int i = 0; i < groups.Count(); ++i)
        if (groups.At(i)->Name == name)
            ids << groups.At(i)->ID;
    return ids;
}

void TGroupManagerForm::DeleteClick()
{
    // The current item can exist without being selected, so both are checked before anything is
    // asked.
    const QListWidgetItem* item = ListBox->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    // The caption is captured rather than the item, because GroupDeleted may delete the item
    // before the answer comes.
    AskOkCancel(this, QStringLiteral("删除选中的组将会把该组中的好友移动到“我的好友”组，确定吗？"),
                QStringLiteral("删除组确认"), [this, name](bool ok) {
                    if (!ok)
                        return;
                    // A delete request goes out for every engine group that has exactly this
                    // caption.
                    for (const QString& id : GroupIdsNamed(fHost, name))
                        fHost.Client().DeleteGroup(id);
                });
}

void TGroupManagerForm::RenameClick()
{
    const QListWidgetItem* item = ListBox->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString oldName = item->text();
    MyInputBox(
        QStringLiteral("重命名组"), QStringLiteral("请输入组名称"), oldName, MaxGroupNameLength,
        [self = QPointer<TGroupManagerForm>(this), oldName](const QString& answer) {
            if (!self)
                return;
            const QString name = answer.trimmed();
            // Drops empty answers and changes of letter case only. For example, "Work" renamed to
            // "work" sends nothing.
            if (name.isEmpty() || name.compare(oldName, Qt::CaseInsensitive) == 0)
                return;
            IDialogHost& host = self->fHost;
            // oldName is in the listed names, but the check above already rules out a match with
            // it.
            if (GroupNameTaken(name, host.ReservedGroupNames(), self->ListedNames() + EngineGroupNames(host))) {
                ShowHintBox(self, QStringLiteral("组已存在"));
                return;
            }
            for (const QString& id : GroupIdsNamed(host, oldName))
                host.Client().RenameGroup(id, name);
        },
        this);
}

// Duplicate confirmations for an id that is already listed are ignored.
void TGroupManagerForm::GroupAdded(const QString& groupId, const QString& name)
{
    if (ItemOf(groupId))
        return;
    auto* item = new QListWidgetItem(name, ListBox);
    item->setData(Qt::UserRole, groupId);
}

void TGroupManagerForm::GroupDeleted(const QString& groupId)
{
    // Deleting nullptr does nothing for unknown ids. The buttons are refreshed because the
    // selected item may be the one removed.
    delete ItemOf(groupId);
    UpdateButtons();
}

void TGroupManagerForm::GroupRenamed(const QString& groupId, const QString& name)
{
    if (QListWidgetItem* item = ItemOf(groupId))
        item->setText(name);
}

// Escape closes the dialog; every other key goes to the base form.
void TGroupManagerForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

// Looks up by the host's address and returns nullptr when no manager is registered for it.
TGroupManagerForm* GroupManagerWindow(IDialogHost& host) { return OpenWindows<TGroupManagerForm>().value(&host); }

// Only a new form is registered and placed. Each call shows it and brings it to the foreground.
TGroupManagerForm* ShowGroupManager(IDialogHost& host)
{
    TGroupManagerForm* form = GroupManagerWindow(host);
    if (!form) {
        form = new TGroupManagerForm(host);
        OpenWindows<TGroupManagerForm>().insert(&host, form);
        PlaceCascaded(nullptr, form);
    }
    form->show();
    ForceForegroundWindow(form);
    return form;
}

// With no manager open, the list snapshot is empty, so only the reserved names and the engine
// names are checked.
void StartAddGroup(IDialogHost& host)
{
    if (TGroupManagerForm* form = GroupManagerWindow(host))
        form->StartAddGroup();
    else
        AddGroupStep(host, host.HostWindow(), {});
}
