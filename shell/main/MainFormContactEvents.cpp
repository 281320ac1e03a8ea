// The server's confirmations about friends, groups and the blacklist, and
// how the contact pages and the custom groups follow them.
#include "MainForm.h"
#include "shell/main/ContactTexts.h"
#include "engine/model/PlausibleLogin.h"

#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "suite/config/UserSettings.h"
#include "ui/contacts/QuorvixBranch.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/contacts/QuorvixTreeNode.h"


// Each client callback drops the sender object and forwards to this window's handler for that
// event. The lambdas capture this, so the client calls straight into this form.
void TMainForm::BindContactEvents()
{
    TQuorvixClient& c = *QuorvixClient;
    // A user's record itself comes with the dialogs' events (TMainFormEvents).
    c.OnHeadImageReady = [this](QObject*, const std::shared_ptr<TQuorvixUser>& user) {
        QuorvixClientUserInformationReady(user);
    };
    c.OnDelFriendOK = [this](QObject*, const QString& group, const QString& login) { QuorvixClientDelFriendOK(group, login); };
    c.OnRemovedUser = [this](QObject*, const QString& login) { QuorvixClientRemovedUser(login); };
    c.OnAddFriendOK = [this](QObject*, const std::shared_ptr<TQuorvixUser>& user) { QuorvixClientAddFriendOK(user); };
    c.OnAddFriendRequest = [this](QObject*, const QString& login, const QString& tag) {
        QuorvixClientAddFriendRequest(login, tag);
    };
    c.OnAddFriendResponse = [this](QObject*, const QString& login, const QString& tag, bool accepted) {
        QuorvixClientAddFriendResponse(login, tag, accepted);
    };
    c.OnMoveFriendOK = [this](QObject*, const QString& oldGroup, const QString& newGroup, const QString& login) {
        QuorvixClientMoveFriendOK(oldGroup, newGroup, login);
    };
    c.OnAddGroupOK = [this](QObject*, const QString& id, const QString& name) { QuorvixClientAddGroupOK(id, name); };
    c.OnChangeGroupOK = [this](QObject*, const QString& id, const QString& name) { QuorvixClientChangeGroupOK(id, name); };
    c.OnDelGroupOK = [this](QObject*, const QString& id) { QuorvixClientDelGroupOK(id); };
    c.OnGettedBlacklists = [this](QObject*) { QuorvixClientGettedBlacklists(); };
    c.OnAddedBlacklists = [this](QObject*, const QString& login) { QuorvixClientAddedBlacklists(login); };
}

// Takes one login off the pages: from every list view except the latest contacts, and from the
// tree unless it sits under the blacklist branch and is still in the model's blacklist. The group
// captions are then recounted.
void TMainForm::RemoveContactFromPages(const QString& loginName)
{
    // Every list page but the latest contacts: a friend found by the filter
    // is on the friends page and on the results page at once.
    for (const auto& [caption, view] : ContactListViews) {
        if (!view || view == LatestListView)
            continue;
        const int index = view->Items().IndexOf(loginName);
        if (index < 0)
            continue;
        // The top index steps back one before the item goes and never drops below 0; for example,
        // top 5 becomes 4, and top 0 stays 0.
        view->SetTopIndex(std::max(0, view->GetTopIndex() - 1));
        view->Items().Delete(index);
    }
    if (TQuorvixContacterTreeView* tree = MyContactersTree())
        if (TQuorvixEmployee* e = tree->FindEmployee(loginName))
            // A blacklisted login keeps its place under the blacklist.
            if (!(e->BranchID == LVBlacklists && QuorvixClient->Model().Blacklist.Contains(loginName)))
                tree->DeleteEmployee(e);
    UpdateGroupCaptions();
}

void TMainForm::QuorvixClientDelFriendOK(const QString& groupId, const QString& loginName)
{
    // The login is taken out of every custom group, not only the one the server names.
    Q_UNUSED(groupId);
    RemoveContactFromPages(loginName);
    for (int g = 0; g < GroupMembers.Count(); ++g)
        GroupMembers.RemoveMember(g, loginName);
    // Saved after the pages and custom groups agree, so the stored groups match what is shown.
    SaveGroupConfig();
}

void TMainForm::QuorvixClientRemovedUser(const QString& loginName)
{
    // Unlike a deleted friend, a removed user keeps its entries in the custom groups; only the
    // pages lose it.
    RemoveContactFromPages(loginName);
    SaveGroupConfig();
}

void TMainForm::QuorvixClientAddFriendRequest(const QString& loginName, const QString& tag)
{
    AddSystemNotice(loginName + QStringLiteral(" 请求加您为好友"));
    // The chat windows get the login with its tag so that they can offer the request to the user.
    fChatWindows.AddFriendRequest(loginName, tag);
}

void TMainForm::QuorvixClientAddFriendResponse(const QString& loginName, const QString& tag, bool accepted)
{
    // An acceptance only adds a notice. A refusal also raises an alert that carries the tag as the
    // reason, or fixed text when the tag is empty.
    if (accepted) {
        AddSystemNotice(QStringLiteral("您已将 ") + loginName + QStringLiteral(" 添加至好友列表"));
        return;
    }
    const QString refused = loginName + QStringLiteral(" 拒绝了您添加好友的请求");
    AddSystemNotice(refused);
    fChatWindows.ShowNotifyAlert(refused + QStringLiteral("\r\n理由：") + (tag.isEmpty() ? QStringLiteral("无") : tag));
}

void TMainForm::QuorvixClientAddFriendOK(const std::shared_ptr<TQuorvixUser>& user)
{
    // A null user is ignored. The new friend joins the custom group that bears the same name as
    // its server group, if there is one.
    if (!user)
        return;
    TContactModel& m = QuorvixClient->Model();
    if (const auto group = m.Groups.Find(user->GroupID))
        if (const int g = GroupMembers.IndexOf(group->Name); g >= 0)
            GroupMembers.AddMember(g, user->LoginName);
    // A stranger or blacklisted entry of the same login gives way.
    RemoveContactFromPages(user->LoginName);
    // In tree mode any employee for the login is replaced by a fresh one under the friend's group.
    // Otherwise the list item is filled in whichever view LocateContactView returns for the login.
    if (TQuorvixContacterTreeView* tree = MyContactersTree(); tree && UserConfig->Style.ShowTree) {
        if (TQuorvixEmployee* old = tree->FindEmployee(user->LoginName))
            tree->DeleteEmployee(old);
        auto* e = new TQuorvixEmployee(user->LoginName);
        e->BranchID = user->GroupID;
        FillEmployee(tree->AddEmployee(e), user, true);
    } else if (TQuorvixContacterListView* v = LocateContactView(user->LoginName)) {
        FillContactItem(v->Items().Find(user->LoginName), user, false, true);
    }
    SaveGroupConfig();
}

void TMainForm::QuorvixClientMoveFriendOK(const QString& oldGroupId, const QString& newGroupId, const QString& loginName)
{
    TContactModel& m = QuorvixClient->Model();
    // Custom groups are looked up by id; a side that is not among them is simply skipped.
    const int oldGroup = GroupMembers.IndexOfID(oldGroupId);
    if (oldGroup >= 0)
        GroupMembers.RemoveMember(oldGroup, loginName);
    const int newGroup = GroupMembers.IndexOfID(newGroupId);
    if (newGroup >= 0)
        GroupMembers.AddMember(newGroup, loginName);
    const auto user = m.Friends.Find(loginName);
    // The model's friend record takes the new group id, so later lookups place it under the new
    // group.
    if (user)
        user->GroupID = newGroupId;
    if (TQuorvixContacterTreeView* tree = MyContactersTree(); tree && UserConfig->Style.ShowTree) {
        // The scroll position is taken before the delete and add and set back afterwards, so the
        // tree keeps its place.
        const int top = tree->GetScrollBarTop();
        if (TQuorvixEmployee* old = tree->FindEmployee(loginName))
            tree->DeleteEmployee(old);
        // When the login is not among the model's friends, the tree only loses the old employee.
        if (user) {
            auto* e = new TQuorvixEmployee(loginName);
            e->BranchID = newGroupId;
            FillEmployee(tree->AddEmployee(e), user, true);
        }
        tree->SetScrollBarTop(top);
    } else if (user) {
        // In list mode the login's items go from every page but the latest contacts and the search
        // results, and the item is then filled where LocateContactView now puts it.
        for (const auto& [caption, view] : ContactListViews)
            if (view && view != LatestListView && view != SearchListView)
                if (const int i = view->Items().IndexOf(loginName); i >= 0)
                    view->Items().Delete(i);
        if (TQuorvixContacterListView* v = LocateContactView(loginName))
            FillContactItem(v->Items().Find(loginName), user, false, true);
    }
    UpdateGroupCaptions();
    SaveGroupConfig();
}

void TMainForm::QuorvixClientAddGroupOK(const QString& groupId, const QString& groupName)
{
    // The chat windows learn of the group first; then the custom groups record it, and the tree
    // gains a branch, or the pages are rebuilt when custom groups are shown.
    fChatWindows.GroupAdded(groupId, groupName);
    GroupMembers.AddGroup(groupName, groupId);
    if (TQuorvixContacterTreeView* tree = MyContactersTree(); tree && UserConfig->Style.ShowTree) {
        auto* b = new TQuorvixBranch(groupName);
        b->BranchID = groupId;
        tree->AddBranch(b);
        // A new group sits directly above the strangers.
        TQuorvixTreeNode* root = b->Node->Parent;
        auto& kids = root->Children;
        int strangers = -1, own = -1;
        for (int i = 0; i < int(kids.size()); ++i) {
            if (kids[i]->Branch && kids[i]->Branch->BranchID == LVStrangers && strangers < 0)
                strangers = i;
            if (kids[i].get() == b->Node)
                own = i;
        }
        if (strangers >= 0 && own > strangers) {
            auto node = std::move(kids[size_t(own)]);
            kids.erase(kids.begin() + own);
            kids.insert(kids.begin() + strangers, std::move(node));
        }
        tree->ExpandBranches(false);
        tree->ScrollToTop();
    } else if (UserConfig->Group.ShowGroup) {
        RebuildContactGroups();
    }
    SaveGroupConfig();
}

void TMainForm::QuorvixClientChangeGroupOK(const QString& groupId, const QString& groupName)
{
    fChatWindows.GroupRenamed(groupId, groupName);
    const int g = GroupMembers.IndexOfID(groupId);
    // The old name is read before the rename, because the list pages are found by their caption.
    const QString oldName = g >= 0 ? GroupMembers[g].Name : QString();
    // The group keeps its members under its new name.
    if (g >= 0)
        GroupMembers.RenameGroup(g, groupName);
    // Every tree branch with this id takes the new name, whether or not tree mode is on, and the
    // tree is repainted.
    if (TQuorvixContacterTreeView* tree = MyContactersTree()) {
        for (const auto& b : tree->Branchs())
            if (b->BranchID == groupId)
                b->BranchName = groupName;
        tree->RepaintTree();
    }
    // The pages are rebuilt only when a page still carries the old name.
    if (!oldName.isEmpty() && FindContactListView(oldName))
        RebuildContactGroups();
    SaveGroupConfig();
}

void TMainForm::QuorvixClientDelGroupOK(const QString& groupId)
{
    fChatWindows.GroupDeleted(groupId);
    TContactModel& m = QuorvixClient->Model();
    QString myFriendsId;
    // The default group is the model group whose name equals kMyFriends ignoring case; with
    // several, the last one wins, and with none the id stays empty.
    for (int i = 0; i < m.Groups.Count(); ++i)
        if (m.Groups.At(i)->Name.compare(kMyFriends, Qt::CaseInsensitive) == 0)
            myFriendsId = m.Groups.At(i)->ID;
    const int g = GroupMembers.IndexOfID(groupId);
    const QString oldName = g >= 0 ? GroupMembers[g].Name : QString();
    // Whether a page exists is read before the group leaves the custom groups, because the page is
    // found by that group's name.
    const bool hadPage = !oldName.isEmpty() && FindContactListView(oldName);
    if (g >= 0) {
        // Its members go to the default friends group.
        const QStringList members = GroupMembers[g].Members;
        const int mine = GroupMembers.IndexOfID(myFriendsId);
        // The check against g keeps members from being added back to the group being deleted.
        if (mine >= 0 && mine != g)
            for (const QString& login : members)
                GroupMembers.AddMember(mine, login);
        if (hadPage)
            RebuildContactGroups();  // takes the page down while the group is still listed
        // The tree's rebuild lists the groups afresh from the model, which no longer holds this one.
        if (const int left = GroupMembers.IndexOfID(groupId); left >= 0)
            GroupMembers.RemoveGroup(left);
    }
    // Model friends of the deleted group now point to the default group id, which is empty when no
    // default group was found.
    for (int i = 0; i < m.Friends.Count(); ++i)
        if (m.Friends.At(i)->GroupID == groupId)
            m.Friends.At(i)->GroupID = myFriendsId;
    if (TQuorvixContacterTreeView* tree = MyContactersTree(); tree && UserConfig->Style.ShowTree) {
        // The employees to move are gathered first; each one is then replaced by a fresh employee
        // under the default group that keeps the old one's user.
        QList<TQuorvixEmployee*> moving;
        for (int i = 0; i < m.Friends.Count(); ++i)
            if (TQuorvixEmployee* e = tree->FindEmployee(m.Friends.At(i)->LoginName); e && e->BranchID == groupId)
                moving << e;
        for (TQuorvixEmployee* e : moving) {
            const auto user = e->User;
            const QString login = e->LoginName;
            tree->DeleteEmployee(e);
            auto* fresh = new TQuorvixEmployee(login);
            fresh->BranchID = myFriendsId;
            FillEmployee(tree->AddEmployee(fresh), user, true);
        }
        // The branch goes only after its employees have left it; only the first branch with the id
        // is removed.
        for (const auto& b : tree->Branchs())
            if (b->BranchID == groupId) {
                tree->RemoveBranch(b.get());
                break;
            }
        tree->ScrollToTop();
    } else if (hadPage) {
        RebuildContactGroups();
    }
    UpdateGroupCaptions();
    SaveGroupConfig();
}

void TMainForm::QuorvixClientGettedBlacklists()
{
    TQuorvixContacterTreeView* tree = MyContactersTree();
    TContactModel& m = QuorvixClient->Model();
    // Without a tree, blacklisted logins other than one's own are filled into their list items,
    // and only once the friend list is ready.
    if (!tree) {
        // List pages: the blacklisted logins take their page.
        for (int i = 0; i < m.Blacklist.Count(); ++i)
            if (!SameLogin(m.Blacklist.KeyAt(i), QuorvixClient->LoginName()) && FriendListReady)
                if (TQuorvixContacterListView* v = LocateContactView(m.Blacklist.KeyAt(i)))
                    FillContactItem(v->Items().Find(m.Blacklist.KeyAt(i)), m.Blacklist.At(i), false, true);
        return;
    }
    // Caption flashing is off while the employees are re-added and is set back to the user's own
    // setting afterwards.
    ApplyFlashCaptionOnOnline(false);
    for (int i = 0; i < m.Blacklist.Count(); ++i) {
        const QString login = m.Blacklist.KeyAt(i);
        if (SameLogin(login, QuorvixClient->LoginName()))
            continue;
        // Each blacklisted login, other than one's own, replaces any employee it had with one
        // under the blacklist branch; the employees are sorted once at the end.
        if (TQuorvixEmployee* old = tree->FindEmployee(login))
            tree->DeleteEmployee(old);
        auto* e = new TQuorvixEmployee(login);
        e->BranchID = LVBlacklists;
        FillEmployee(tree->AddEmployee(e), m.Blacklist.At(i), false);
    }
    tree->SortAllEmployees();
    ApplyFlashCaptionOnOnline(UserConfig->HintAndSound.FlashCaptionOnOnline);
    UpdateGroupCaptions();
}

void TMainForm::QuorvixClientAddedBlacklists(const QString& loginName)
{
    TContactModel& m = QuorvixClient->Model();
    const auto user = m.Blacklist.Find(loginName);
    if (TQuorvixContacterTreeView* tree = MyContactersTree(); tree && UserConfig->Style.ShowTree) {
        // One employee per login: the existing one moves under the blacklist.
        TQuorvixEmployee* e = tree->FindEmployee(loginName);
        if (!e || e->BranchID != LVBlacklists) {
            if (e)
                tree->DeleteEmployee(e);
            e = new TQuorvixEmployee(loginName);
            e->BranchID = LVBlacklists;
            e = tree->AddEmployee(e);
        }
        // When the model's blacklist does not hold the login yet, the client's general user lookup
        // supplies the record.
        FillEmployee(e, user ? user : QuorvixClient->FindUser(loginName), true);
        return;
    }
    // In list mode the item is filled only when a view holds the login and the model's blacklist
    // has its record.
    TQuorvixContacterListView* view = LocateContactView(loginName);
    if (view && user)
        FillContactItem(view->Items().Find(loginName), user, false, true);
}
