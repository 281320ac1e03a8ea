// The contact pages after the friend list arrives, and while the engine
// learns more about users: the latest contacts, the department tree of an
// enterprise server, item refreshes, opening chats from items and the
// online/offline notices.
#include "MainForm.h"
#include "engine/model/PlausibleLogin.h"

#include "chat/ChatWindows.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "suite/config/UserSettings.h"
#include "shell/util/ShellUtils.h"
#include "ui/contacts/QuorvixBranch.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/contacts/QuorvixTreeNode.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QLabel>


// Fills the main form's contact pages once the friend list is in, and keeps them current as the
// engine reports user details and state changes. FillContactPages runs the fill: latest contacts
// from history, view styles and bar visibility, then either the department tree (server mode 1)
// or, with the tree style off, the custom-group members, and finally the group rebuild.
// FriendListReady is false during that fill and true after it; list-mode refreshes and online
// toasts both check it. Double-clicks on list items or employees open a chat by login name,
// refusing the own account. Online changes from lists and the tree end in Notify, which can be
// silenced while the own user is busy.
void TMainForm::FillContactPages()
{
    TQuorvixClient& c = *QuorvixClient;
    TContactModel& m = c.Model();
    // A history read failure is only logged to the program folder, and the rest of the fill still
    // runs.
    try {
        LoadLatestContacts();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("latest contacts not read: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    // Caption flashing is off and FriendListReady false while contacts pour in; both are set again
    // at the end, flashing from the user's setting.
    ApplyFlashCaptionOnOnline(false);
    FriendListReady = false;
    // The user's view choices, read just now, restyle the pages made at login.
    for (const auto& entry : ContactListViews)
        if (entry.second)
            StyleListView(entry.second);
    const TStyleConfig& style = UserConfig->Style;
    // Each of the four optional bars follows its style flag; a caption the navigator doesn't hold
    // (IndexOf below zero) is skipped.
    for (const auto& [caption, shown] : {std::pair{LVStrangers, style.ShowStrangers}, std::pair{LVBlacklists, style.ShowBlacklists},
                                         std::pair{LVTeams, style.ShowTeams}, std::pair{LVLatests, style.ShowLatests}})
        if (const int bar = navForContacters->Groups().IndexOf(caption); bar >= 0)
            navForContacters->Groups().Bar(bar)->SetBarVisible(shown);
    CheckViewActions();
    // The department tree replaces the custom-group gathering in mode 1; in other modes, groups
    // are gathered only when the tree style is off.
    if (c.ServerMode() == 1) {
        FillEnterpriseTree();
    } else if (!UserConfig->Style.ShowTree) {
        // List mode: the custom groups are the server's groups beside the default one.
        GroupMembers.Clear();
        // Groups named LVFriends or the fixed default name, compared ignoring case, are left out;
        // all others become custom groups with their server ID.
        for (int i = 0; i < m.Groups.Count(); ++i)
            if (m.Groups.At(i)->Name.compare(LVFriends, Qt::CaseInsensitive) != 0 &&
                m.Groups.At(i)->Name.compare(QStringLiteral("我的好友"), Qt::CaseInsensitive) != 0)
                GroupMembers.AddGroup(m.Groups.At(i)->Name, m.Groups.At(i)->ID);
        AddFriendsToGroupMembers(true);
    }
    // The rebuild runs after GroupMembers is filled, and only then is FriendListReady set.
    RebuildContactGroups();
    SaveGroupConfigLater();
    FriendListReady = true;
    ApplyFlashCaptionOnOnline(UserConfig->HintAndSound.FlashCaptionOnOnline);
    navForContacters->SetActiveGroupIndex(0);
}

void TMainForm::LoadLatestContacts()
{
    // Without an open history the latest page stays as it is.
    if (!History || !History->IsOpen())
        return;
    TQuorvixClient& c = *QuorvixClient;
    const QStringList recent = History->GetRecentContacts(c.LoginName());
    // Only the first 20 history entries are looked at; skipped ones still count, so 25 entries
    // with two unknown logins among the first 20 give at most 18 items.
    for (int i = 0; i < recent.size() && i < 20; ++i) {
        if (SameLogin(recent[i], c.LoginName()))
            continue;
        const auto user = c.FindUser(recent[i]);
        if (!user)
            continue;
        // Adding only when absent keeps one item per login; the item is refilled either way.
        if (LatestListView->Items().IndexOf(recent[i]) < 0)
            LatestListView->Items().Add(recent[i]);
        FillContactItem(LatestListView->Items().Find(recent[i]), user, false, true);
    }
}

void TMainForm::FillEnterpriseTree()
{
    TQuorvixClient& c = *QuorvixClient;
    TContactModel& m = c.Model();
    TQuorvixContacterTreeView* tree = MyContactersTree();
    // The tree page is made on first need in navigator group 0 and captioned LVMyContacters.
    if (!tree) {
        tree = ContactTreeViews[CreateContactTreeView(navForContacters->Groups().Object(0), LVMyContacters)].second;
        tree->setObjectName(QStringLiteral("MyContactersTree"));
        navForContacters->Groups().Put(0, LVMyContacters);
    }
    tree->ResetTreeStyle();
    // Contacts online at login are no news: the fill never flashes.
    const bool flash = tree->FlashCaptionOnOnline;
    tree->FlashCaptionOnOnline = false;
    tree->BeginUpdate();
    // Every branch goes in before NestBranches and before any employee is added.
    for (int i = 0; i < m.Branches.Count(); ++i) {
        const auto& info = m.Branches.At(i);
        auto* b = new TQuorvixBranch(info->Name);
        b->BranchID = info->ID;
        b->ParentID = info->ParentID;
        tree->AddBranch(b);
    }
    tree->NestBranches();
    // Friends are walked from last to first; SortAllEmployees then sets the shown order.
    for (int i = m.Friends.Count() - 1; i >= 0; --i) {
        const auto& user = m.Friends.At(i);
        auto* e = new TQuorvixEmployee(user->LoginName);
        e->BranchID = user->BranchID;
        FillEmployee(tree->AddEmployee(e), user, false);
    }
    tree->SortAllEmployees();
    tree->EndUpdate();
    tree->FlashCaptionOnOnline = flash;
    // The own department path is open.
    if (const auto me = c.LoginedUser())
        if (TQuorvixEmployee* own = tree->FindEmployee(me->LoginName))
            for (TQuorvixTreeNode* n = own->Node ? own->Node->Parent : nullptr; n && n->Branch; n = n->Parent)
                tree->SetExpanded(n, true);
    // Saved expansions are applied after the own path, on top of it.
    RestoreExpandedGroups(tree);
    tree->ScrollToTop();
    // Enterprise custom groups list the server's groups with their members.
    GroupMembers.Clear();
    // Unlike list mode, every server group is kept here, the default one included.
    for (int i = 0; i < m.Groups.Count(); ++i)
        GroupMembers.AddGroup(m.Groups.At(i)->Name, m.Groups.At(i)->ID);
    AddFriendsToGroupMembers(true);
}

void TMainForm::QuorvixClientUserInformationReady(const std::shared_ptr<TQuorvixUser>& user)
{
    if (!user)
        return;
    TQuorvixClient& c = *QuorvixClient;
    const QString login = user->LoginName;
    const bool own = SameLogin(login, c.LoginName());
    // Search results refresh while searching; the latest contacts always.
    if (Searching)
        FillContactItem(SearchListView->Items().Find(login), user, false, true);
    FillContactItem(LatestListView->Items().Find(login), user, false, true);
    const bool enterprise = c.ServerMode() == 1;
    if (own)
        RefreshMyInfo();
    // The tree is refreshed in enterprise mode, or in tree style for a friend; otherwise the list
    // item is refreshed, but only for others and only after the fill.
    if (enterprise || (UserConfig->Style.ShowTree && c.Model().Friends.Contains(login))) {
        if (TQuorvixContacterTreeView* tree = MyContactersTree())
            if (TQuorvixEmployee* e = tree->FindEmployee(login))
                FillEmployee(e, user, true);
        if (enterprise) {
            // The updated user's own custom-group pages follow it.
            for (int g = 0; g < GroupMembers.Count(); ++g)
                if (GroupMembers[g].Members.contains(login, Qt::CaseInsensitive))
                    if (TQuorvixContacterListView* v = FindContactListView(GroupMembers[g].Name)) {
                        // A group member missing from its page is added before the refill,
                        // matching logins ignoring case.
                        if (v->Items().IndexOf(login) < 0)
                            v->Items().Add(login);
                        FillContactItem(v->Items().Find(login), user, false, true);
                    }
        }
    } else if (!own && FriendListReady) {
        if (TQuorvixContacterListView* v = LocateContactView(login))
            FillContactItem(v->Items().Find(login), user, false, true);
    }
    // Open chat windows for this user are refreshed whichever branch ran above.
    fChatWindows.RefreshUserWindows(user);
    if (own) {
        SendDisplayNameToBrowser();
        SendHeadImageToBrowser();
        SendOtherIMAccountsToBrowser();
    }
}

void TMainForm::ContactItemDblClick(TQuorvixContacterListView* view, TQuorvixContacterListItem* item)
{
    if (!item || view == TeamListView)
        return;  // teams open their own window (team chat)
    // The item's Data is taken as the user; an item without data opens nothing.
    const auto user = std::static_pointer_cast<TQuorvixUser>(item->Data);
    if (!user)
        return;
    // The own account gets a message instead of a chat window.
    if (SameLogin(user->LoginName, QuorvixClient->LoginName())) {
        ShowLoginMessage(QStringLiteral("对不起，当前不支持和自己对话！"));
        return;
    }
    fChatWindows.OpenTalkingFormById(user->LoginName, true, false);
}

void TMainForm::EmployeeDblClick(TQuorvixEmployee* employee)
{
    // Employees with no user data yet can't be opened.
    if (!employee || !employee->User)
        return;
    if (SameLogin(employee->LoginName, QuorvixClient->LoginName())) {
        ShowLoginMessage(QStringLiteral("对不起，当前不支持和自己对话！"));
        return;
    }
    fChatWindows.OpenTalkingFormById(employee->LoginName, true, false);
}

bool TMainForm::OwnUserBusy() const
{
    const auto me = QuorvixClient->LoginedUser();
    // Busy means the leave state with a leave message equal, ignoring case, to the fixed busy
    // text.
    return me && me->State == stLeave && me->LeaveMessage.compare(QStringLiteral("忙碌"), Qt::CaseInsensitive) == 0;
}

namespace {
// The notice of a contact's new state: the sound, then the toast (which the
// chat side shows only for friends once the friend list is in).
void Notify(const THintAndSoundConfig& hints, TChatWindows& chat, const std::shared_ptr<TQuorvixUser>& user,
            bool online, bool friendListReady)
{
    // Sound and toast each follow their own on/offline flag; the toast also needs FriendListReady,
    // so state changes during the fill play at most a sound.
    if (online ? hints.PlaySoundOnOnline : hints.PlaySoundOnOffline)
        PlaySoundAsync(THintAndSoundConfig::FindSoundFile(online ? hints.OnlineSoundFile : hints.OfflineSoundFile));
    if ((online ? hints.ShowHintOnOnline : hints.ShowHintOnOffline) && friendListReady)
        chat.ShowOnlineOfflineAlert(user);
}
}  // namespace

void TMainForm::ContactItemOnlineChanged(TQuorvixContacterListView* view, TQuorvixContacterListItem* item, bool online)
{
    const THintAndSoundConfig& hints = UserConfig->HintAndSound;
    // With no logged-in user, or while busy with DontShowHintOnBusy set, nothing is announced.
    if (!QuorvixClient->LoginedUser() || (hints.DontShowHintOnBusy && OwnUserBusy()))
        return;
    QString caption;
    // The view's caption comes from ContactListViews; a view not found there, or the latest page,
    // gives no notice.
    for (const auto& entry : ContactListViews)
        if (entry.second == view)
            caption = entry.first;
    if (caption.isEmpty() || caption == LVLatests)
        return;
    const auto user = std::static_pointer_cast<TQuorvixUser>(item->Data);
    // Only friends are announced; strangers and others on other pages stay silent.
    if (!user || !QuorvixClient->Model().Friends.Contains(user->LoginName))
        return;
    // The filter results repeat a friend shown elsewhere: one notice is enough.
    if (view == SearchListView)
        return;
    Notify(hints, fChatWindows, user, online, FriendListReady);
}

void TMainForm::EmployeeOnlineChanged(TQuorvixEmployee* employee, bool online)
{
    const THintAndSoundConfig& hints = UserConfig->HintAndSound;
    if (!QuorvixClient->LoginedUser() || (hints.DontShowHintOnBusy && OwnUserBusy()))
        return;
    // Employees without user data, and the own account, are not announced.
    if (!employee->User || SameLogin(employee->LoginName, QuorvixClient->LoginName()))
        return;
    Notify(hints, fChatWindows, employee->User, online, FriendListReady);
}
