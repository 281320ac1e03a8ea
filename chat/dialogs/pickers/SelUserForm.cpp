/*
 * Shows a check-box tree of the user's groups and contacts in a tool window docked beside a host
 * window. BuildTree fills the tree once, at construction, from the client's model. Contact items
 * carry their login in Qt::UserRole and the mark 1 in Qt::UserRole + 1, and GetSelectedLogins and
 * PreselectLogins use that mark to tell contacts from group folders. BuildTree, PreselectLogins
 * and the itemChanged handler share the fUpdating flag, which keeps code-driven check changes from
 * spreading or notifying. A check the user changes spreads to everything below it and then reaches
 * OnSelectionChanged.
 */
#include "chat/dialogs/pickers/SelUserForm.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/pickers/PickerTree.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/Group.h"
#include "engine/model/QuorvixUser.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

TSelUserForm::TSelUserForm(IDialogHost& host, QWidget* dockTo)
    : TQuorvixSkinForm(dockTo), fHost(host), fTreeImages(host.ProgramFolder()), fDockTo(dockTo)
{
    // A window of its own beside the host, kept above it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("选择用户"));
    SetCustomCaption(QStringLiteral("选择用户"));
    auto* layout = new QVBoxLayout(this);
    tvUsers = new QTreeWidget(this);
    tvUsers->setHeaderHidden(true);
    fTreeImages.FollowFolders(tvUsers);
    layout->addWidget(tvUsers);
    ApplyHostLook(this, host);
    // BuildTree runs before the itemChanged connection and also holds fUpdating, so filling the
    // tree never reaches Changed or OnSelectionChanged.
    BuildTree();
    connect(tvUsers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // The flag is set by BuildTree, PreselectLogins and this handler itself. Each
        // setCheckState below emits itemChanged again, and the flag makes those nested calls
        // return at once instead of spreading again.
        if (fUpdating)
            return;
        fUpdating = true;
        // A group's check goes to every contact below it.
        std::function<void(QTreeWidgetItem*)> spread = [&](QTreeWidgetItem* node) {
            // The lambda reads the state of the item the user changed, not of each node, so every
            // descendant at any depth gets that one state. A contact has no children, so nothing
            // spreads from it.
            for (int i = 0; i < node->childCount(); ++i) {
                node->child(i)->setCheckState(0, item->checkState(0));
                spread(node->child(i));
            }
        };
        spread(item);
        tvUsers->setCurrentItem(item);
        fUpdating = false;
        // Changed is called once per user change, after all descendants are set. Unchecking one
        // contact leaves its folder's box as it was.
        Changed();
    });
    tvUsers->installEventFilter(this);
}

// Example: show name "N" and login "u1" give "N<u1>"; an empty show name gives just "u1".
static QString ContactCaption(const TQuorvixUser& u)
{
    const QString name = u.GetShowName();
    return name.isEmpty() ? u.LoginName : name + QLatin1Char('<') + u.LoginName + QLatin1Char('>');
}

QTreeWidgetItem* TSelUserForm::AddContact(QTreeWidgetItem* parent, const QString& login, bool first)
{
    // A login the engine doesn't know still gets an item. That item is captioned and keyed by the
    // login as given, with the icon for state 0.
    const auto user = fHost.Client().FindUser(login);
    auto* item = new QTreeWidgetItem();
    item->setText(0, user ? ContactCaption(*user) : login);
    // The engine's LoginName is stored when the user is known, so GetSelectedLogins returns that
    // spelling rather than the one passed in.
    item->setData(0, Qt::UserRole, user ? user->LoginName : login);
    // This mark is what tells a contact from a group folder; folders never set it, so their
    // toInt() reads 0.
    item->setData(0, Qt::UserRole + 1, 1);  // a contact, not a group
    item->setCheckState(0, Qt::Unchecked);
    item->setIcon(0, fTreeImages.StateIcon(user ? user->State : 0));
    if (parent)
        first ? parent->insertChild(0, item) : parent->addChild(item);
    else
        first ? tvUsers->insertTopLevelItem(0, item) : tvUsers->addTopLevelItem(item);
    return item;
}

void TSelUserForm::BuildTree()
{
    // Keeps the itemChanged handler off while items are created and checked.
    fUpdating = true;
    TQuorvixClient& client = fHost.Client();
    std::vector<TPickerGroupEntry> groups;
    for (int i = 0; i < client.Model().Groups.Count(); ++i)
        groups.push_back({client.Model().Groups.At(i)->ID, client.Model().Groups.At(i)->Name});
    std::vector<TPickerFriend> friends;
    for (int i = 0; i < client.Model().Friends.Count(); ++i) {
        const auto& f = client.Model().Friends.At(i);
        friends.push_back({f->LoginName, f->GroupID, f->State});
    }
    // Folders are made only when the host wants them and at least one group exists. Otherwise each
    // node's contacts go straight to the top level.
    const bool showGroups = fHost.ShowGroups() && !groups.empty();
    for (const TPickerNode& node : BuildPickerTree(groups, friends, client.LoginName(), showGroups)) {
        QTreeWidgetItem* parent = nullptr;
        if (showGroups) {
            // An unchecked state gives the folder a box the user can tick for all its contacts.
            parent = new QTreeWidgetItem(tvUsers, {node.Caption});
            parent->setCheckState(0, Qt::Unchecked);
            fTreeImages.SetFolder(parent);
        }
        for (const QString& login : node.Logins)
            AddContact(parent, login, false);
    }
    // Only the first top-level item is expanded; the rest stay collapsed.
    if (tvUsers->topLevelItemCount() > 0)
        tvUsers->topLevelItem(0)->setExpanded(true);
    fUpdating = false;
}

QStringList TSelUserForm::GetSelectedLogins() const
{
    QStringList logins;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        // The walk covers every level, so contacts under folders and contacts at the top level are
        // both collected in display order. Checked folders themselves are not returned.
        if (node->data(0, Qt::UserRole + 1).toInt() == 1 && node->checkState(0) == Qt::Checked)
            logins << node->data(0, Qt::UserRole).toString();
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < tvUsers->topLevelItemCount(); ++i)
        walk(tvUsers->topLevelItem(i));
    return logins;
}

void TSelUserForm::PreselectLogins(const QStringList& logins)
{
    fUpdating = true;
    TQuorvixClient& client = fHost.Client();
    for (const QString& raw : logins) {
        const QString login = raw.trimmed();
        // Blank entries and the user's own login (any letter case) are skipped. Logins the engine
        // cannot find are skipped too and never get an item.
        if (login.isEmpty() || login.compare(client.LoginName(), Qt::CaseInsensitive) == 0)
            continue;
        const auto user = client.FindUser(login);
        if (!user)
            continue;
        QTreeWidgetItem* found = nullptr;
        // Stops at the first contact item whose login matches case-insensitively, at any depth.
        for (QTreeWidgetItemIterator it(tvUsers); *it && !found; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toInt() == 1 &&
                (*it)->data(0, Qt::UserRole).toString().compare(login, Qt::CaseInsensitive) == 0)
                found = *it;
        if (!found) {
            QTreeWidgetItem* strangers = nullptr;
            // The strangers folder is found by its caption among top-level non-contact items, so a
            // later unknown login reuses the folder made for an earlier one.
            for (int i = 0; i < tvUsers->topLevelItemCount() && !strangers; ++i)
                if (tvUsers->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() != 1 &&
                    tvUsers->topLevelItem(i)->text(0).compare(fHost.StrangersCaption(), Qt::CaseInsensitive) == 0)
                    strangers = tvUsers->topLevelItem(i);
            if (!strangers) {
                strangers = new QTreeWidgetItem(tvUsers, {fHost.StrangersCaption()});
                strangers->setCheckState(0, Qt::Unchecked);
                fTreeImages.SetFolder(strangers);
            }
            // Users whose State is 1 or 2 go to the head of the folder; all others go to its end.
            found = AddContact(strangers, user->LoginName, user->State == 1 || user->State == 2);
        }
        // Because fUpdating is set, this check neither spreads nor calls Changed, so preselection
        // fires no OnSelectionChanged.
        found->setCheckState(0, Qt::Checked);
    }
    // A group all of whose contacts are checked is checked too.
    std::function<bool(QTreeWidgetItem*)> allChecked = [&](QTreeWidgetItem* node) {
        if (node->childCount() == 0)
            return node->checkState(0) == Qt::Checked;
        bool all = true;
        for (int i = 0; i < node->childCount(); ++i)
            all = allChecked(node->child(i)) && all;
        if (all)
            node->setCheckState(0, Qt::Checked);
        return all;
    };
    for (int i = 0; i < tvUsers->topLevelItemCount(); ++i)
        if (tvUsers->topLevelItem(i)->childCount() > 0)
            allChecked(tvUsers->topLevelItem(i));
    fUpdating = false;
}

void TSelUserForm::Dock()
{
    if (!fDockTo)
        return;
    // Example: a host 500 high with CaptionTop 30 gives a picker 200 by 470 whose top sits 30
    // below the host's. Any host under 130 high still gives a height of 100.
    const int captionTop = HasSkin() ? Skin().CaptionTop : 0;
    resize(200, std::max(100, fDockTo->height() - captionTop));
    // x adds the host's full frame width to its left edge, so the picker starts at the host's
    // outer right edge.
    move(fDockTo->x() + fDockTo->frameGeometry().width(), fDockTo->y() + captionTop);
    show();
    raise();
}

void TSelUserForm::Changed()
{
    // With no handler set, changes go nowhere.
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void TSelUserForm::closeEvent(QCloseEvent* event)
{
    // Only the host frees the picker.
    event->ignore();
}

bool TSelUserForm::eventFilter(QObject* watched, QEvent* event)
{
    // Each key release on the tree notifies, whether or not a check changed. The event is then
    // passed on, so the tree still handles the key.
    if (watched == tvUsers && event->type() == QEvent::KeyRelease)
        Changed();
    return TQuorvixSkinForm::eventFilter(watched, event);
}
