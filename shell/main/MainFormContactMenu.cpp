// The contact menu and what its items do, the view menu that restyles every
// page, and the contact-management menu beside the filter box.
#include "MainForm.h"
#include "shell/main/ContactTexts.h"
#include "engine/model/PlausibleLogin.h"

#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "suite/config/UserSettings.h"
#include "shell/contacts/ContactMenuRules.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QToolButton>

namespace {


// Gives the keys of the selected items in list order, or an empty list for a null view; the
// const_cast is there because Items() is not const.
QStringList SelectedOf(const TQuorvixContacterListView* view)
{
    QStringList logins;
    if (!view)
        return logins;
    auto& items = const_cast<TQuorvixContacterListView*>(view)->Items();
    for (int i = 0; i < items.Count(); ++i)
        if (items.GetObject(i)->GetSelected())
            logins << items.Get(i);
    return logins;
}

}  // namespace

// Builds three menus: the contact menu, the view-style menu and the contact-management menu. It
// wires the toolbar buttons spbContacterViewStyle and spbMContact, which must already exist, and
// finishes with the other-messenger items and the view toggles.
void TMainForm::BuildContactMenus()
{
    ppUserItemRightMenu = new QMenu(this);
    ppUserItemRightMenu->setObjectName(QStringLiteral("ppUserItemRightMenu"));
    // Adds an item to a menu and connects it to a member slot taking no arguments; the item is
    // returned so that it can be kept in a field.
    auto add = [this](QMenu* menu, const QString& text, void (TMainForm::*slot)()) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actSendMessage = add(ppUserItemRightMenu, QStringLiteral("发送即时消息(&S)..."), &TMainForm::actSendMessageExecute);
    ppUserItemRightMenu->addSeparator();
    actChangeRemark = add(ppUserItemRightMenu, QStringLiteral("修改备注名称(&E)..."), &TMainForm::actChangeRemarkExecute);
    ppUserItemRightMenu->addSeparator();
    actDelFriend = add(ppUserItemRightMenu, QStringLiteral("删除联系人(&D)"), &TMainForm::actDelFriendExecute);
    actRemoveUser = add(ppUserItemRightMenu, QStringLiteral("从该组删除(&R)"), &TMainForm::actRemoveUserExecute);
    miGroup = ppUserItemRightMenu->addMenu(QStringLiteral("移动到(&M)..."));
    miGroup->setObjectName(QStringLiteral("miGroup"));
    ppUserItemRightMenu->addSeparator();
    actShowHistory = add(ppUserItemRightMenu, QStringLiteral("查看消息历史记录(&H)..."), &TMainForm::actShowHistoryExecute);
    actSeeInformation = add(ppUserItemRightMenu, QStringLiteral("查看资料(&T)..."), &TMainForm::actSeeInformationExecute);
    // The C1 item is made hidden; what the menu shows is set again on each opening.
    C1 = add(ppUserItemRightMenu, QStringLiteral("视频对话(&C)..."), &TMainForm::C1Click);
    C1->setObjectName(QStringLiteral("C1"));
    C1->setVisible(false);

    ppContacterViewStyle = new QMenu(this);
    ppContacterViewStyle->setObjectName(QStringLiteral("ppContacterViewStyle"));
    QMenu* names = ppContacterViewStyle->addMenu(QStringLiteral("显示名称(&D)"));
    auto* nameGroup = new QActionGroup(this);
    // Each entry pairs the field that receives the action with its caption and style number. The
    // numbers (display 0, login 1, both 2) are the indexes CheckViewActions uses, so the two must
    // change together.
    const std::pair<QAction**, std::pair<QString, int>> nameActions[] = {
        {&actShowLoginName, {QStringLiteral("账号(&L)"), 1}},
        {&actShowDisplayName, {QStringLiteral("昵称(&D)"), 0}},
        {&actShowAllName, {QStringLiteral("昵称<账号>(&A)"), 2}}};
    // Each choice is a checkable item of its group that applies its style number.
    auto addStyleChoices = [this](QMenu* menu, QActionGroup* group, const auto& choices, auto apply) {
        for (const auto& [action, choice] : choices) {
            *action = menu->addAction(choice.first);
            (*action)->setCheckable(true);
            (*action)->setActionGroup(group);
            const int style = choice.second;
            // The member pointer and the style number are captured by value, so a click on "both"
            // calls SetCaptionStyle(2).
            connect(*action, &QAction::triggered, this, [this, apply, style] { (this->*apply)(style); });
        }
    };
    addStyleChoices(names, nameGroup, nameActions, &TMainForm::SetCaptionStyle);
    QMenu* pictures = ppContacterViewStyle->addMenu(QStringLiteral("显示图片(&P)"));
    auto* pictureGroup = new QActionGroup(this);
    // Picture styles 0 to 3 index the pictures array in CheckViewActions in this same order.
    const std::pair<QAction**, std::pair<QString, int>> pictureActions[] = {
        {&actShowBigHeadImage, {QStringLiteral("大(&B)"), 0}},
        {&actShowMiddleHeadImage, {QStringLiteral("中(&M)"), 1}},
        {&actShowSmallHeadImage, {QStringLiteral("小(&S)"), 2}},
        {&actShowNormalHeadImage, {QStringLiteral("不显示自定义图片(&N)"), 3}}};
    addStyleChoices(pictures, pictureGroup, pictureActions, &TMainForm::SetListStyle);
    ppContacterViewStyle->addSeparator();
    actShowStrangers = ppContacterViewStyle->addAction(QStringLiteral("显示陌生人(&S)"));
    actShowBlacklists = ppContacterViewStyle->addAction(QStringLiteral("显示黑名单(&B)"));
    actShowLatests = ppContacterViewStyle->addAction(QStringLiteral("显示最近联系人(&L)"));
    for (QAction* a : {actShowStrangers, actShowBlacklists, actShowLatests})
        a->setCheckable(true);
    // Each toggle flips its own flag in the user's style settings and shows or hides the navigator
    // bar of that name.
    connect(actShowStrangers, &QAction::triggered, this,
            [this] { ToggleNavigatorGroup(actShowStrangers, UserConfig->Style.ShowStrangers, LVStrangers); });
    connect(actShowBlacklists, &QAction::triggered, this,
            [this] { ToggleNavigatorGroup(actShowBlacklists, UserConfig->Style.ShowBlacklists, LVBlacklists); });
    connect(actShowLatests, &QAction::triggered, this,
            [this] { ToggleNavigatorGroup(actShowLatests, UserConfig->Style.ShowLatests, LVLatests); });
    ppContacterViewStyle->addSeparator();
    actShowGroup = add(ppContacterViewStyle, QStringLiteral("显示自定义分组(&G)"), &TMainForm::actShowGroupExecute);
    actShowGroup->setCheckable(true);
    ppContacterViewStyle->addSeparator();
    actShowRemark = add(ppContacterViewStyle, QStringLiteral("优先显示备注名称(&N)"), &TMainForm::actShowRemarkExecute);
    actShowRemark->setCheckable(true);
    actShowTree = add(ppContacterViewStyle, QStringLiteral("以树型方式组织联系人(&T)"), &TMainForm::actShowTreeExecute);
    actShowTree->setCheckable(true);
    // The check marks follow the user's actions, not the clicks.
    for (QAction* a : {actShowGroup, actShowRemark, actShowTree, actShowStrangers, actShowBlacklists, actShowLatests})
        connect(a, &QAction::triggered, this, [this] { CheckViewActions(); });

    ppManegerContact = new QMenu(this);
    ppManegerContact->setObjectName(QStringLiteral("ppManegerContact"));
    AddContact = ppManegerContact->addAction(QStringLiteral("添加联系人(&A)..."));
    ppManegerContact->addSeparator();
    CreateGroup = ppManegerContact->addAction(QStringLiteral("创建组(&C)"));
    ManegerGroup = ppManegerContact->addAction(QStringLiteral("管理组(&M)"));
    // The main menu's actions are made after the contact pages: go to the handler, not to actFindUsers.
    connect(AddContact, &QAction::triggered, this, &TMainForm::actFindUsersExecute);
    connect(CreateGroup, &QAction::triggered, this, [this] { fChatWindows.StartAddGroup(); });
    connect(ManegerGroup, &QAction::triggered, this, [this] { fChatWindows.ShowGroupManager(); });
    // The check marks are refreshed from the settings before each popup, so they show the state at
    // that moment.
    connect(spbContacterViewStyle, &QToolButton::clicked, this, [this] {
        CheckViewActions();
        ppContacterViewStyle->popup(spbContacterViewStyle->mapToGlobal(QPoint(0, spbContacterViewStyle->height() + 1)));
    });
    connect(spbMContact, &QToolButton::clicked, this, [this] {
        ppManegerContact->popup(spbMContact->mapToGlobal(QPoint(0, spbMContact->height() + 1)));
    });
    BuildOtherIMItems();
    BuildViewToggles();
}

// The first login of the selection, or an empty string when nothing is selected.
QString TMainForm::GetSelectedLogin() const
{
    const QStringList logins = SelectedLogins();
    return logins.isEmpty() ? QString() : logins.first();
}

QStringList TMainForm::SelectedLogins() const
{
    // While searching, a selection in the results wins; an empty one falls through to the active
    // page.
    if (Searching) {
        const QStringList found = SelectedOf(SearchListView);
        if (!found.isEmpty())
            return found;
    }
    const int active = navForContacters->ActiveGroupIndex();
    const QString caption = active >= 0 ? navForContacters->Groups().Get(active) : QString();
    // Any page other than My Contacters, including the empty caption when no group is active,
    // reads its list view by caption; the tree gives at most one login.
    if (caption != LVMyContacters)
        return SelectedOf(FindContactListView(caption));
    if (TQuorvixContacterTreeView* tree = MyContactersTree())
        if (TQuorvixEmployee* e = tree->GetSelectedEmployee())
            return {e->LoginName};
    return {};
}

void TMainForm::ppUserItemRightMenuPopup()
{
    TQuorvixClient& c = *QuorvixClient;
    const int active = navForContacters->ActiveGroupIndex();
    const QString caption = active >= 0 ? navForContacters->Groups().Get(active) : QString();
    TQuorvixContacterTreeView* tree = MyContactersTree();
    TQuorvixEmployee* employee = tree ? tree->GetSelectedEmployee() : nullptr;
    // The page, mode, search state and selection count go into TContactMenuInput;
    // DecideContactMenu returns which items to show and whether to show the manager menu or build
    // the move menu.
    TContactMenuInput in;
    in.EnterpriseMode = c.ServerMode();
    in.Searching = Searching;
    in.HasEmployee = employee != nullptr;
    if (caption == LVLatests) {
        in.Page = TContactMenuPage::Latests;
        in.SelCount = SelectedOf(LatestListView).size();
    } else if (caption.compare(LVMyContacters, in.EnterpriseMode ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
        in.Page = TContactMenuPage::MyContacters;
        in.SelCount = SelectedOf(SearchListView).size();
    } else {
        // A page whose caption is a custom group's name counts as a group page; anything else that
        // is not the friends page is Other.
        in.Page = caption == LVFriends                 ? TContactMenuPage::Friends
                  : GroupMembers.IndexOf(caption) >= 0 ? TContactMenuPage::Group
                                                       : TContactMenuPage::Other;
        in.SelCount = SelectedOf(Searching ? SearchListView : FindContactListView(caption)).size();
    }
    const TContactMenuState s = DecideContactMenu(in);
    const std::pair<QAction*, bool> items[] = {{actSendMessage, s.SendMessage}, {actSeeInformation, s.SeeInformation},
                                               {actShowHistory, s.ShowHistory}, {actChangeRemark, s.ChangeRemark},
                                               {actDelFriend, s.DelFriend},     {actRemoveUser, s.RemoveUser},
                                               {miGroup->menuAction(), s.Group}};
    // Each item is enabled and shown together, so a hidden item cannot fire through its shortcut.
    for (const auto& [action, on] : items) {
        action->setEnabled(on);
        action->setVisible(on);
    }
    if (!s.GroupCaption.isEmpty())
        miGroup->setTitle(s.GroupCaption);
    const QString selected = GetSelectedLogin();
    ShowOtherIMItems(s.ContactExtras, selected);
    // The other-messenger items read the extended profile.
    const bool friendsTree = in.Page == TContactMenuPage::MyContacters && in.EnterpriseMode == 0;
    if (friendsTree || (s.ContactExtras && in.Page != TContactMenuPage::MyContacters)) {
        const QString& login = selected;
        // The login is recorded before the request, so each login's extended profile is asked for
        // at most once, even when the request throws; logins are matched ignoring case.
        if (!login.isEmpty() && !ExInfoRequested.contains(login, Qt::CaseInsensitive)) {
            ExInfoRequested << login;
            try {
                c.RequestUserExInformation(login);
            } catch (const std::exception& e) {
                AppendLog(QStringLiteral("profile not requested: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
            }
        }
    }
    // The manager menu opens instead of the contact menu, and the move submenu is left as it was.
    if (s.ShowManagerMenu) {
        ppManegerContact->popup(QCursor::pos());
        return;
    }
    // The move submenu is emptied on every opening and filled only when the decision asks for it.
    miGroup->clear();
    if (s.BuildMoveMenu) {
        // The contact's own group: the department of its employee, or the
        // group of the one selected friend on a list page.
        QString current;
        bool blacklisted = false;
        // In the tree the current group comes from the employee's branch id. On a list page it
        // comes only when exactly one friend is selected, and "blacklisted" then means the page is
        // the blacklist.
        if (employee && in.Page == TContactMenuPage::MyContacters) {
            if (const auto g = c.Model().Groups.Find(employee->BranchID))
                current = g->Name;
            blacklisted = employee->BranchID == LVBlacklists;
        } else {
            const QStringList logins = SelectedLogins();
            if (logins.size() == 1)
                if (const auto user = c.Model().Friends.Find(logins.first()))
                    if (const auto g = c.Model().Groups.Find(user->GroupID))
                        current = g->Name;
            blacklisted = caption == LVBlacklists;
        }
        FillMoveMenu(caption, current, s.Group, !blacklisted);
    }
    ppUserItemRightMenu->popup(QCursor::pos());
}

// Group targets are listed only when custom groups are shown and the page is the friends page, My
// Contacters or a custom group page. The page's own group (ignoring case) and the contact's
// current group (exact name) are left out; for example, on page "Work" with a contact in "Home",
// both are skipped.
void TMainForm::FillMoveMenu(const QString& caption, const QString& currentGroupName, bool enabled, bool offerBlacklist)
{
    const bool groupPage = GroupMembers.IndexOf(caption) >= 0;
    if (UserConfig->Group.ShowGroup && (caption == LVFriends || caption == LVMyContacters || groupPage)) {
        // A list-mode group page can send its contacts back to the friends page.
        if (groupPage && !UserConfig->Style.ShowTree && GroupMembers.IndexOf(kMyFriends) < 0) {
            QAction* a = miGroup->addAction(LVFriends);
            a->setEnabled(enabled);
            connect(a, &QAction::triggered, this, [this] { MoveToGroupClick(QString()); });
        }
        for (const auto& g : GroupMembers.Groups()) {
            if (g.Name.compare(caption, Qt::CaseInsensitive) == 0 || g.Name == currentGroupName)
                continue;
            QAction* a = miGroup->addAction(g.Name);
            a->setEnabled(enabled);
            const QString name = g.Name;
            connect(a, &QAction::triggered, this, [this, name] { MoveToGroupClick(name); });
        }
    }
    // The blacklist target carries the same enabled state as the group targets.
    if (offerBlacklist) {
        QAction* a = miGroup->addAction(LVBlacklists);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, &TMainForm::MoveToBlacklistClick);
    }
}

// The box is opened without blocking and deletes itself when closed, so the returned pointer is
// valid only until then; onOk runs only for the Ok button.
QMessageBox* TMainForm::AskContactQuestion(const QString& text, const QString& caption, std::function<void()> onOk)
{
    auto* box = new QMessageBox(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("ContactQuestion"));
    connect(box, &QMessageBox::finished, this, [onOk = std::move(onOk)](int result) {
        if (result == QMessageBox::Ok)
            onOk();
    });
    box->open();
    return box;
}

void TMainForm::MoveToGroupClick(const QString& groupName)
{
    TQuorvixClient& c = *QuorvixClient;
    TContactModel& m = c.Model();
    // The target group by its exact name (the last of equal names); back to
    // the default group when no name is given. No request without an id.
    QString newId;
    // Example: an empty name looks up kMyFriends, and if no group has that name the id "0" is
    // used; a named group that is missing is logged and nothing is sent.
    const QString wanted = groupName.isEmpty() ? kMyFriends : groupName;
    for (int i = 0; i < m.Groups.Count(); ++i)
        if (m.Groups.At(i)->Name == wanted)
            newId = m.Groups.At(i)->ID;
    if (newId.isEmpty() && groupName.isEmpty())
        newId = QStringLiteral("0");
    if (newId.isEmpty()) {
        AppendLog(QStringLiteral("no group named %1 to move to").arg(wanted), fProgramFolder);
        return;
    }
    const QStringList logins = SelectedLogins();
    try {
        // A friend is moved only when its group differs. A stranger gets the add-friend form for
        // the target group and is then dropped; a blacklisted login leaves the blacklist, the tree
        // and the pages, and then gets the form.
        for (const QString& login : logins) {
            if (const auto user = m.Friends.Find(login)) {
                if (user->GroupID != newId)
                    c.MoveFriend(user->GroupID, newId, login);
            } else if (m.Strangers.Contains(login)) {
                fChatWindows.ShowAddFriendForm(login, login, 0, newId);
                c.RemoveStranger(login);
                RemoveContactFromPages(login);
            } else if (m.Blacklist.Contains(login)) {
                c.RemoveFromBlacklist(login);
                if (TQuorvixContacterTreeView* tree = MyContactersTree())
                    if (TQuorvixEmployee* e = tree->FindEmployee(login))
                        tree->DeleteEmployee(e);
                RemoveContactFromPages(login);
                fChatWindows.ShowAddFriendForm(login, login, 0, newId);
            }
        }
    } catch (const std::exception& e) {
        // An exception stops the remaining logins; the group config is still saved.
        AppendLog(QStringLiteral("contact not moved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    SaveGroupConfig();
}

void TMainForm::MoveToBlacklistClick()
{
    // The logins are taken when the item is clicked, not when Ok is pressed.
    const QStringList logins = SelectedLogins();
    AskContactQuestion(QStringLiteral("您确定将选中的用户移至黑名单吗？"), QStringLiteral("移至黑名单"), [this, logins] {
        TQuorvixClient& c = *QuorvixClient;
        TContactModel& m = c.Model();
        try {
            for (const QString& login : logins) {
                // Logins already blacklisted are skipped; a friend is deleted and a stranger
                // removed before the blacklist request is sent.
                if (m.Blacklist.Contains(login))
                    continue;
                if (const auto user = m.Friends.Find(login))
                    c.DeleteFriend(user->GroupID, login);
                if (m.Strangers.Contains(login))
                    c.RemoveStranger(login);
                c.AddToBlacklist(login);
            }
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("contact not blacklisted: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        }
    });
}

namespace {
// Strangers and blacklisted contacts go at once; friends when the server confirms.
void DropNonFriend(TMainForm& form, const QString& login)
{
    TQuorvixClient& c = *form.QuorvixClient;
    if (c.Model().Strangers.Contains(login)) {
        c.RemoveStranger(login);
    } else if (c.Model().Blacklist.Contains(login)) {
        c.RemoveFromBlacklist(login);
        if (TQuorvixContacterTreeView* tree = form.MyContactersTree())
            if (TQuorvixEmployee* e = tree->FindEmployee(login))
                tree->DeleteEmployee(e);
    } else {
        // A login that is neither a stranger nor blacklisted is left alone, and the pages are not
        // touched.
        return;
    }
    form.RemoveContactFromPages(login);
}
}  // namespace

void TMainForm::actDelFriendExecute()
{
    const QStringList logins = SelectedLogins();
    // With no selection no question is asked. Friends go through a server request, and the pages
    // change when its confirmation arrives; strangers and blacklisted logins are dropped at once.
    if (logins.isEmpty())
        return;
    AskContactQuestion(QStringLiteral("您确定要将选中的用户从好友列表中删除吗？"), QStringLiteral("删除好友"), [this, logins] {
        try {
            for (const QString& login : logins) {
                if (const auto user = QuorvixClient->Model().Friends.Find(login))
                    QuorvixClient->DeleteFriend(user->GroupID, login);
                else
                    DropNonFriend(*this, login);
            }
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("contact not deleted: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        }
        SaveGroupConfig();
    });
}

void TMainForm::actRemoveUserExecute()
{
    const int active = navForContacters->ActiveGroupIndex();
    // The caption is taken at click time, so the question and the branch below refer to the page
    // as it was then.
    const QString caption = active >= 0 ? navForContacters->Groups().Get(active) : QString();
    const QStringList logins = SelectedLogins();
    AskContactQuestion(QStringLiteral("您确定要将选中的用户从") + caption + QStringLiteral("删除吗？"), QStringLiteral("用户删除"),
                       [this, caption, logins] {
                           // On a custom group page, removing means moving to the default group.
                           // MoveToGroupClick reads the selection again when Ok is pressed rather
                           // than using the captured logins.
                           if (UserConfig->Group.ShowGroup && GroupMembers.IndexOf(caption) >= 0) {
                               MoveToGroupClick(QString());
                               return;
                           }
                           try {
                               // Elsewhere only strangers and blacklisted logins are removed;
                               // friends are left as they are.
                               for (const QString& login : logins)
                                   DropNonFriend(*this, login);
                           } catch (const std::exception& e) {
                               AppendLog(QStringLiteral("contact not removed: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
                           }
                           SaveGroupConfig();
                       });
}

QString TMainForm::SelectedChatPartner()
{
    const QString login = GetSelectedLogin();
    if (login.isEmpty())
        return {};
    // Talking to oneself is refused with a message and an empty result, so the callers open
    // nothing.
    if (SameLogin(login, QuorvixClient->LoginName())) {
        ShowLoginMessage(QStringLiteral("对不起，当前不支持和自己对话！"));
        return {};
    }
    return login;
}

void TMainForm::actSendMessageExecute()
{
    const QString login = SelectedChatPartner();
    if (!login.isEmpty())
        fChatWindows.OpenTalkingFormById(login, true, false);
}

void TMainForm::C1Click()
{
    const QString login = SelectedChatPartner();
    if (!login.isEmpty())
        fChatWindows.OpenTalkingFormForAudio(login, true);
}

void TMainForm::actSeeInformationExecute()
{
    const QString login = GetSelectedLogin();
    if (!login.isEmpty())
        fChatWindows.ShowUserInformation(login);
}

void TMainForm::actShowHistoryExecute()
{
    const QString login = GetSelectedLogin();
    if (!login.isEmpty())
        fChatWindows.ShowMessagesManager(login);
}

void TMainForm::actChangeRemarkExecute()
{
    const QString login = GetSelectedLogin();
    // Without a selection, or a user record for it, no input box opens.
    const auto user = login.isEmpty() ? nullptr : QuorvixClient->FindUser(login);
    if (!user)
        return;
    const QString current = user->Remark;
    fChatWindows.MyInputBox(QStringLiteral("修改备注名称"), QStringLiteral("新备注名称"), current, 50,
                            [this, login, current](const QString& text) {
                                // The text is trimmed before the comparison, so padding alone
                                // sends nothing; a cleared box sends an empty remark.
                                const QString remark = text.trimmed();
                                if (remark == current)
                                    return;
                                try {
                                    QuorvixClient->ModifyRemark(login, remark);
                                } catch (const std::exception& e) {
                                    AppendLog(QStringLiteral("remark not sent: %1").arg(QString::fromUtf8(e.what())),
                                              fProgramFolder);
                                }
                            });
}

// Applies one picture style to every list and tree view, stores it in the user's style settings,
// refreshes the marks and saves.
void TMainForm::SetListStyle(int style)
{
    for (const auto& entry : ContactListViews)
        if (entry.second)
            entry.second->SetStyle(TQuorvixContacterListItemStyle(style));
    for (const auto& entry : ContactTreeViews)
        if (entry.second) {
            entry.second->Style = TQuorvixContacterListItemStyle(style);
            entry.second->RepaintTree();
        }
    UserConfig->Style.LVStyle = style;
    CheckViewActions();
    SaveViewStyle();
}

// Applies the name style the same way: every list and tree view takes it, the setting is stored,
// the marks are refreshed and the style is saved.
void TMainForm::SetCaptionStyle(int style)
{
    for (const auto& entry : ContactListViews)
        if (entry.second)
            entry.second->SetCaptionStyle(TQuorvixContacterListItemCaptionStyle(style));
    for (const auto& entry : ContactTreeViews)
        if (entry.second) {
            entry.second->SetCaptionStyle(TQuorvixContacterListItemCaptionStyle(style));
            entry.second->RepaintTree();
        }
    UserConfig->Style.LVCaptionStyle = style;
    CheckViewActions();
    SaveViewStyle();
}

void TMainForm::RefillAllItems()
{
    for (const auto& entry : ContactListViews) {
        if (!entry.second)
            continue;
        auto& items = entry.second->Items();
        // List items are refilled from the last to the first, each from the user object it already
        // holds.
        for (int i = items.Count() - 1; i >= 0; --i)
            if (TQuorvixContacterListItem* item = items.GetObject(i))
                FillContactItem(item, std::static_pointer_cast<TQuorvixUser>(item->Data), false, false);
    }
    if (TQuorvixContacterTreeView* tree = MyContactersTree()) {
        TContactModel& m = QuorvixClient->Model();
        // Tree employees of friends, strangers and the blacklist are refilled, each with its own
        // user when it has one and the model record otherwise; the tree is then sorted.
        for (const auto* list : {&m.Friends, &m.Strangers, &m.Blacklist})
            for (int i = 0; i < list->Count(); ++i)
                if (TQuorvixEmployee* e = tree->FindEmployee(list->KeyAt(i)))
                    FillEmployee(e, e->User ? e->User : list->At(i), false);
        tree->SortAllEmployees();
        tree->RepaintTree();
    }
    UpdateGroupCaptions();
}

void TMainForm::actShowRemarkExecute()
{
    // The remark preference goes to the client first, so the refill shows names by the new rule.
    QuorvixClient->SetShowRemark(actShowRemark->isChecked());
    RefillAllItems();
}

void TMainForm::actShowGroupExecute()
{
    const bool show = actShowGroup->isChecked();
    UserConfig->Group.ShowGroup = show;
    try {
        // A failed save is only logged; the groups are shown or hidden either way.
        UserConfig->Group.SaveShowGroup();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("GroupConfig.XML not saved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    SetShowGroups(show);
}

void TMainForm::actShowTreeExecute()
{
    TStyleConfig& style = UserConfig->Style;
    style.ShowTree = actShowTree->isChecked();
    // The tree offers only the small and plain picture styles, so the big and middle choices are
    // hidden.
    actShowBigHeadImage->setVisible(!style.ShowTree);
    actShowMiddleHeadImage->setVisible(!style.ShowTree);
    // Example: with style 0 and the tree turned on, the style becomes 2; style 3 is kept. Both
    // branches save the style file through SetListStyle.
    if (style.ShowTree && style.LVStyle != 3)
        SetListStyle(2);  // saves the style file as well
    else
        SetListStyle(style.LVStyle);
    if (!style.ShowTree && QuorvixClient->ServerMode() == 0) {
        // Back to list mode: the custom groups are the server's groups again.
        TContactModel& m = QuorvixClient->Model();
        // In list mode without ServerMode, the custom groups are rebuilt from the server groups
        // other than kMyFriends (ignoring case), and each friend joins the first custom group that
        // has its group's name.
        GroupMembers.Clear();
        for (int i = 0; i < m.Groups.Count(); ++i)
            if (m.Groups.At(i)->Name.compare(kMyFriends, Qt::CaseInsensitive) != 0)
                GroupMembers.AddGroup(m.Groups.At(i)->Name, m.Groups.At(i)->ID);
        for (int i = 0; i < m.Friends.Count(); ++i)
            if (const auto g = m.Groups.Find(m.Friends.At(i)->GroupID))
                if (const int index = GroupMembers.IndexOf(g->Name); index >= 0)
                    GroupMembers.AddMember(index, m.Friends.At(i)->LoginName);
    }
    RebuildContactGroups();
}

void TMainForm::ToggleNavigatorGroup(QAction* action, bool& flag, const QString& caption)
{
    // The flag is a reference into the user's style settings and is flipped there.
    flag = !flag;
    const int bar = navForContacters->Groups().IndexOf(caption);
    const bool treeHidden = UserConfig->Style.ShowTree && (caption == LVStrangers || caption == LVBlacklists);
    // The bar shows only when its flag is on, no search is running, and it is not the strangers or
    // blacklist bar in tree mode; without a bar only the flag and the check mark change.
    if (bar >= 0)
        navForContacters->Groups().Bar(bar)->SetBarVisible(flag && !Searching && !treeHidden);
    action->setChecked(flag);
    SaveViewStyle();
}

void TMainForm::CheckViewActions()
{
    const TStyleConfig& style = UserConfig->Style;
    QAction* pictures[] = {actShowBigHeadImage, actShowMiddleHeadImage, actShowSmallHeadImage, actShowNormalHeadImage};
    // A style number outside its range leaves that group's check mark as it was.
    if (style.LVStyle >= 0 && style.LVStyle < 4)
        pictures[style.LVStyle]->setChecked(true);
    // The array order matches the caption style numbers: display 0, login 1, both 2.
    QAction* names[] = {actShowDisplayName, actShowLoginName, actShowAllName};
    if (style.LVCaptionStyle >= 0 && style.LVCaptionStyle < 3)
        names[style.LVCaptionStyle]->setChecked(true);
    actShowRemark->setChecked(QuorvixClient->ShowRemark());
    actShowTree->setChecked(style.ShowTree);
    actShowGroup->setChecked(UserConfig->Group.ShowGroup);
    actShowStrangers->setChecked(style.ShowStrangers);
    actShowBlacklists->setChecked(style.ShowBlacklists);
    actShowLatests->setChecked(style.ShowLatests);
    actShowTeams->setChecked(style.ShowTeams);
    actShowGIFInMailForm->setChecked(style.ShowGIFInMailForm);
    actShowGIFInTalkingForm->setChecked(style.ShowGIFInTalkingForm);
    actShowBigHeadImage->setVisible(!style.ShowTree);
    actShowMiddleHeadImage->setVisible(!style.ShowTree);
}
