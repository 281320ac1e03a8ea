// The contact pages of the main window: the filter row and the page buttons,
// making and registering the list views and the organisation tree, filling an
// item from a user record, finding a login's page, the counts on the group
// bars and the rebuild of the groups when the arrangement changes.
#include "MainForm.h"
#include "shell/main/ContactTexts.h"
#include "engine/model/PlausibleLogin.h"

#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "shell/contacts/FilterBoxEvents.h"
#include "suite/config/UserSettings.h"
#include "ui/contacts/ContactViewLooks.h"
#include "ui/contacts/QuorvixBranch.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {



// Strangers, the blacklist and latest contacts never flash when someone comes online.
bool ListCaptionFlashes(const QString& caption, bool on)
{
    // Captions are compared exactly here, with case counting, while FindContactListView matches
    // captions without regard to case. A view whose caption differs from these three only in case
    // will still flash.
    return on && caption != TMainForm::LVStrangers && caption != TMainForm::LVBlacklists && caption != TMainForm::LVLatests;
}

// Holds, for each of telephone, mobile and mail, whether the contact has one and the text to show
// as the hint for its icon.
struct TContactTexts {
    bool HasTelephone, HasMobilePhone, HasEmail;
    QString TelephoneHint, MobilePhoneHint, EmailHint;
};

// The hints prefer the remark value over the contact's own value once both are trimmed. For
// example, Tel " 123 " with an empty RemarkTel gives HasTelephone true and the hint "123" trimmed.
// A non-empty RemarkTel replaces it.
TContactTexts ContactTexts(const TQuorvixUser& u)
{
    // Most contacts give no telephone, mobile or mail: nothing to trim.
    if (u.Tel.isEmpty() && u.RemarkTel.isEmpty() && u.Mobile.isEmpty() && u.RemarkMobile.isEmpty() && u.Email.isEmpty())
        return {false, false, false, {}, {}, {}};
    // The early return above checks the raw strings. A value made only of blanks or controls gets
    // past it, trims to empty here, and so counts as absent.
    const QString tel = TrimBlanksAndControls(u.Tel), remarkTel = TrimBlanksAndControls(u.RemarkTel);
    const QString mobile = TrimBlanksAndControls(u.Mobile), remarkMobile = TrimBlanksAndControls(u.RemarkMobile);
    const QString email = TrimBlanksAndControls(u.Email);
    return {!tel.isEmpty() || !remarkTel.isEmpty(), !mobile.isEmpty() || !remarkMobile.isEmpty(), !email.isEmpty(),
            remarkTel.isEmpty() ? tel : remarkTel, remarkMobile.isEmpty() ? mobile : remarkMobile, email};
}

// Returns a null image whenever no usable file exists. The item is then left with no picture of
// its own.
QImage HeadPicture(const TQuorvixUser& u)
{
    // Most contacts have no picture of their own: no file to look for.
    if (u.HeadImageFileType == 255 || u.HeadImageHashValue.isEmpty())
        return {};
    const QString file = u.GetHeadImageFileName();
    // A name built from a hash can still point at a file that was never saved. Checking that it
    // exists keeps a null image from being loaded.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    if (u.HeadImageFileType == 1) {
        // A GIF shows its first frame: lists do not animate.
        QMovie movie(file);
        return movie.jumpToFrame(0) ? movie.currentImage() : QImage();
    }
    return QImage(file);
}

// Steps shared by list items and employees.
template <class T>
void FillCommon(T& target, const TQuorvixUser& u)
{
    // The SMS flag and hint copy the mobile ones, so SMS is offered exactly when a mobile number
    // or mobile remark is present. The head image hint is always emptied.
    target.HasCamera = u.HasCamera;
    const TContactTexts t = ContactTexts(u);
    target.HasTelephone = t.HasTelephone;
    target.HasMobilePhone = t.HasMobilePhone;
    target.HasEmail = t.HasEmail;
    target.HasSMS = t.HasMobilePhone;
    target.HeadImageHint.clear();
    target.TelephoneHint = t.TelephoneHint;
    target.MobilePhoneHint = t.MobilePhoneHint;
    target.EmailHint = t.EmailHint;
    target.SMSHint = t.MobilePhoneHint;
    target.CameraHint = QStringLiteral("双击发送视频对话邀请");
    target.HeadImagePicture = HeadPicture(u);
}

}  // namespace

// The page buttons and the filter row go into pnlWorkArea's column. The special list views are
// then registered and the contact menus built. UserConfig is created first because the view
// builders read its style.
void TMainForm::BuildContactPages()
{
    UserConfig = std::make_unique<TUserSettings>(fProgramFolder);
    // The column is taken to be a QVBoxLayout. The buttons go in at position 1 and the filter
    // panel at position 2, so the filter row sits directly under the buttons.
    auto* column = qobject_cast<QVBoxLayout*>(pnlWorkArea->layout());
    // The three page buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    const std::pair<TQuorvixButton**, QString> pageButtons[] = {{&btnMyContacters, QStringLiteral("我的好友")},
                                                                {&btnTeams, QStringLiteral("群")},
                                                                {&btnLatests, QStringLiteral("最近联系人")}};
    int type = 1;
    for (const auto& [button, caption] : pageButtons) {
        *button = new TQuorvixButton(pnlWorkArea);
        (*button)->setText(caption);
        (*button)->setFixedHeight(26);
        // The page type comes from which button is being built, not from the loop order. My
        // contacts gives 1, latest contacts gives 2, and the teams button, listed second, gives 3.
        // ContactersButtonClick expects exactly these values.
        const int pageType = button == &btnMyContacters ? 1 : button == &btnLatests ? 2 : 3;
        connect(*button, &QPushButton::clicked, this, [this, pageType] { ContactersButtonClick(pageType); });
        buttons->addWidget(*button);
        ++type;
    }
    btnMyContacters->setObjectName(QStringLiteral("btnMyContacters"));
    btnTeams->setObjectName(QStringLiteral("btnTeams"));
    btnLatests->setObjectName(QStringLiteral("btnLatests"));
    column->insertLayout(1, buttons);
    // The filter row.
    auto* pnlFilter = new TPanel(pnlWorkArea);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto* filterRow = new QHBoxLayout(pnlFilter);
    filterRow->setContentsMargins(0, 0, 0, 0);
    edFilterKeyword = new QLineEdit(pnlFilter);
    edFilterKeyword->setObjectName(QStringLiteral("edFilterKeyword"));
    edFilterKeyword->setFrame(false);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    edFilterKeyword->setFont(font);
    // The hint is set before textChanged is connected further down, so filling in the hint does
    // not run edFilterKeywordChange. Its grey text colour comes from the palette set next.
    edFilterKeyword->setText(kFilterHint);
    QPalette palette = edFilterKeyword->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
    edFilterKeyword->setPalette(palette);
    new TFilterBoxEvents(edFilterKeyword, [this] { edFilterKeywordEnter(); }, [this] { edFilterKeywordExit(); },
                         [this] { CancelFilter(); });
    // From here on, every text change runs edFilterKeywordChange, including changes made by the
    // filter handlers themselves.
    connect(edFilterKeyword, &QLineEdit::textChanged, this, &TMainForm::edFilterKeywordChange);
    filterRow->addWidget(edFilterKeyword, 1);
    spbContacterViewStyle = new QToolButton(pnlFilter);
    spbContacterViewStyle->setObjectName(QStringLiteral("spbContacterViewStyle"));
    spbContacterViewStyle->setText(QStringLiteral("视图"));
    filterRow->addWidget(spbContacterViewStyle);
    spbMContact = new QToolButton(pnlFilter);
    spbMContact->setObjectName(QStringLiteral("spbMContact"));
    spbMContact->setText(QStringLiteral("+"));
    filterRow->addWidget(spbMContact);
    column->insertWidget(2, pnlFilter);

    // The special views of navigator groups 3 (teams), 4 (latest) and 5 (search).
    TQuorvixNavGroups& groups = navForContacters->Groups();
    // Their captions are the language file's, as the pages' lookups by caption expect.
    groups.Put(3, LVTeams);
    groups.Put(4, LVLatests);
    groups.Put(5, LVSearch);
    // CreateContactListView appends and returns the new index, so the view is read before the
    // entry is removed again. TeamListView therefore sits outside ContactListViews:
    // UpdateGroupCaptions and TearDownContactPages handle it on their own, and the flash and item
    // loops skip it.
    TeamListView = ContactListViews[CreateContactListView(groups.Object(3), LVTeams)].second;
    TeamListView->setObjectName(QStringLiteral("TeamListView"));
    ContactListViews.removeLast();  // teams are not contacts
    LatestListView = ContactListViews[CreateContactListView(groups.Object(4), LVLatests)].second;
    LatestListView->setObjectName(QStringLiteral("LatestListView"));
    // Latest and search stay registered in ContactListViews. TearDownContactPages keeps these two
    // and deletes the other registered lists.
    LatestListView->AdjustPosition = false;
    SearchListView = ContactListViews[CreateContactListView(groups.Object(5), LVSearch)].second;
    SearchListView->setObjectName(QStringLiteral("SearchListView"));
    // The search bar stays hidden until ShowSearchGroup(true) shows it.
    groups.Bar(5)->SetBarVisible(false);
    BuildContactMenus();
    // With a zero interval, once the timer runs, FilterStep fires at each pass of the event loop.
    // Filtering thus goes on between other events instead of in one long call.
    fFilterTimer.setInterval(0);
    connect(&fFilterTimer, &QTimer::timeout, this, &TMainForm::FilterStep);
}

// The cache is a function-level static, so every main form shares it. A file that fails to load is
// cached as a null image: it is read only once, but each later request logs it again and sets
// failed again.
void TMainForm::LoadContactPicture(QImage& picture, const QString& file, bool& failed)
{
    // Every page loads the same few dozen files: read each once per run.
    static QHash<QString, QImage> loadedFiles;
    // Paths are relative to the program folder, so the cache key is the full path.
    const QString path = fProgramFolder + file;
    auto it = loadedFiles.find(path);
    if (it == loadedFiles.end())
        it = loadedFiles.insert(path, QImage(path));
    const QImage loaded = it.value();
    if (loaded.isNull()) {
        // failed is only ever set to true here, never cleared. Callers start it at false and check
        // it once, after all their loads.
        failed = true;
        AppendLog(QStringLiteral("picture not loaded: %1").arg(file), fProgramFolder);
    }
    // The target is overwritten even when the load failed, so a missing file leaves a null image
    // rather than an older picture.
    picture = loaded;
}

void TMainForm::ReportDamagedPictures()
{
    // A damaged installation is said once; every view is still finished.
    if (fPicturesComplained)
        return;
    fPicturesComplained = true;
    // The box is opened without blocking and deletes itself when closed, so view creation goes on
    // while it is showing.
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("提示"), QStringLiteral("翠鸣文件系统被破坏，请重新安装！"),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("DamagedFilesBox"));
    box->open();
}

void TMainForm::StyleListView(TQuorvixContacterListView* view)
{
    // The stored style values are cast straight to the item style enums. Values outside those
    // enums are not checked here.
    view->SetStyle(TQuorvixContacterListItemStyle(UserConfig->Style.LVStyle));
    view->SetCaptionStyle(TQuorvixContacterListItemCaptionStyle(UserConfig->Style.LVCaptionStyle));
}

// Creates a list view inside parent, which takes it over as its widget, and wires it to this form.
// It registers the view under caption and returns its index in ContactListViews. Callers must read
// that index at once, since later removals shift the entries.
int TMainForm::CreateContactListView(QScrollArea* parent, const QString& caption)
{
    auto* view = new TQuorvixContacterListView;
    parent->setWidgetResizable(true);
    parent->setWidget(view);
    bool failed = false;
    // The lambda holds failed by reference. It is only valid during this call, which is where
    // DressListView runs it for each picture file.
    ContactViewLooks::DressListView(*view, [this, &failed](QImage& picture, const QString& file) { LoadContactPicture(picture, file, failed); });
    view->ShowHeadImageButton = true;
    view->ShowTelButton = view->ShowMobileButton = view->ShowCameraButton = view->ShowEmailButton =
        view->ShowSMSButton = false;
    StyleListView(view);
    view->SharedPictures = fContactPictures;
    view->ChangeColor(UIMainColor);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint&) { ppUserItemRightMenuPopup(); });
    view->OnItemDoubleClick = [this, view](TQuorvixContacterListItem* item) { ContactItemDblClick(view, item); };
    // Both the click and the double click on any icon button run the same handler as a double
    // click on the item. The button type is ignored.
    view->OnItemIconButtonClick = view->OnItemIconButtonDblClick =
        [this](TQuorvixContacterListView* sender, TQuorvixContacterListItem* item, TQuorvixContacterListItemIconButtonType) {
            ContactItemDblClick(sender, item);
        };
    view->OnItemOnline = [this, view](TQuorvixContacterListItem* item) { ContactItemOnlineChanged(view, item, true); };
    view->OnItemOffline = [this, view](TQuorvixContacterListItem* item) { ContactItemOnlineChanged(view, item, false); };
    // This depends on the flash setting in force when the view is made. Views made while
    // RebuildContactGroups has turned flashing off get the real value when the rebuild ends.
    view->FlashCaptionOnOnline = ListCaptionFlashes(caption, fCaptionFlashOn);
    if (failed)
        ReportDamagedPictures();
    ContactListViews.append({caption, view});
    return int(ContactListViews.size()) - 1;
}

// Builds the tree the same way list views are built, and also loads the tree's own branch, state
// and icon pictures through the shared cache. A missing file among them sets failed just like the
// dressing pictures do.
int TMainForm::CreateContactTreeView(QScrollArea* parent, const QString& caption)
{
    auto* tree = new TQuorvixContacterTreeView;
    parent->setWidgetResizable(true);
    parent->setWidget(tree);
    bool failed = false;
    ContactViewLooks::DressView(*tree, [this, &failed](QImage& picture, const QString& file) { LoadContactPicture(picture, file, failed); });
    LoadContactPicture(tree->DefaultPicture, QStringLiteral("Images/Small/DefaultHeadImage_16.bmp"), failed);
    LoadContactPicture(tree->BranchExpandedPicture, QStringLiteral("Images/OpenFolder.bmp"), failed);
    LoadContactPicture(tree->BranchCollapsedPicture, QStringLiteral("Images/CloseFolder.bmp"), failed);
    LoadContactPicture(tree->BranchClosedButtonPicture, QStringLiteral("Images/ClosedButton.bmp"), failed);
    LoadContactPicture(tree->BranchOpenedButtonPicture, QStringLiteral("Images/OpenedButton.bmp"), failed);
    LoadContactPicture(tree->LeavePicture, QStringLiteral("Images/Small/Leave.bmp"), failed);
    LoadContactPicture(tree->BusyPicture, QStringLiteral("Images/Small/Busy.bmp"), failed);
    LoadContactPicture(tree->CameraIcon, QStringLiteral("Images/Small/Camera.ico"), failed);
    LoadContactPicture(tree->TelephoneIcon, QStringLiteral("Images/Small/Telephone.ico"), failed);
    LoadContactPicture(tree->MobilePhoneIcon, QStringLiteral("Images/Small/MobilePhone.ico"), failed);
    LoadContactPicture(tree->EmailIcon, QStringLiteral("Images/Small/Email.ico"), failed);
    LoadContactPicture(tree->SMSIcon, QStringLiteral("Images/Small/SMS.ico"), failed);
    tree->ShowHeadImageButton = true;
    tree->ShowTelButton = tree->ShowMobileButton = tree->ShowCameraButton = tree->ShowEmailButton =
        tree->ShowSMSButton = false;
    // The tree's style is assigned as a field, while list views use SetStyle, so no styling step
    // runs here.
    tree->Style = TQuorvixContacterListItemStyle(UserConfig->Style.LVStyle);
    tree->SetCaptionStyle(TQuorvixContacterListItemCaptionStyle(UserConfig->Style.LVCaptionStyle));
    tree->SharedPictures = fContactPictures;
    tree->ChangeColor(UIMainColor);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint&) { ppUserItemRightMenuPopup(); });
    tree->OnItemDoubleClick = [this](TQuorvixEmployee* e) { EmployeeDblClick(e); };
    // Unlike list views, a tree reacts only to a double click on the head image button. Other icon
    // buttons do nothing.
    tree->OnItemIconButtonDblClick = [this](TQuorvixContacterTreeView*, TQuorvixEmployee* e,
                                            TQuorvixContacterTreeNodeIconButtonType type) {
        if (type == itHeadImage)
            EmployeeDblClick(e);
    };
    tree->OnItemHeadImageMouseEnter = [this](TQuorvixEmployee* e) {
        fChatWindows.ShowUserCard(e->LoginName, QCursor::pos());
    };
    // Each expand or collapse saves the expanded state at once. RestoreExpandedGroups reads it
    // back when the tree is rebuilt.
    tree->OnBranchToggled = [this, tree](TQuorvixBranch*) { SaveExpandedGroups(tree); };
    tree->OnItemOnline = [this](TQuorvixEmployee* e) { EmployeeOnlineChanged(e, true); };
    tree->OnItemOffline = [this](TQuorvixEmployee* e) { EmployeeOnlineChanged(e, false); };
    // Trees get the plain setting with no caption check, since strangers and blacklist are
    // branches inside the tree, not pages.
    tree->FlashCaptionOnOnline = fCaptionFlashOn;
    if (failed)
        ReportDamagedPictures();
    ContactTreeViews.append({caption, tree});
    return int(ContactTreeViews.size()) - 1;
}

// Does nothing if item or user is null. keepDisplayName leaves the name already shown untouched.
// With refresh false, nothing is repainted or recounted, which batch fills rely on before their
// single caption update.
void TMainForm::FillContactItem(TQuorvixContacterListItem* item, const std::shared_ptr<TQuorvixUser>& user,
                                bool keepDisplayName, bool refresh)
{
    if (!item || !user)
        return;
    FillCommon(*item, *user);
    item->SetWatchword(user->Watchword);
    item->LeaveMessage = user->LeaveMessage;
    if (!keepDisplayName)
        item->SetDisplayName(user->GetShowName());
    item->SetLoginState(TQuorvixLoginState(user->State));
    // Set after the state: a new item's first state gives no online notice.
    item->Data = user;
    if (refresh) {
        item->Repaint();
        UpdateGroupCaptions();
    }
}

// Does the same for a tree employee. Refresh is optional in the same way, and the tree repaint is
// skipped when the employee is not yet in a tree.
void TMainForm::FillEmployee(TQuorvixEmployee* employee, const std::shared_ptr<TQuorvixUser>& user, bool refresh)
{
    if (!employee || !user)
        return;
    FillCommon(*employee, *user);
    employee->Watchword = TrimBlanksAndControls(user->Watchword);
    employee->LeaveMessage = user->LeaveMessage;
    employee->DisplayName = user->GetShowName().trimmed();
    employee->SetLoginState(TQuorvixLoginState(user->State));
    employee->User = user;
    if (refresh) {
        employee->Reposition();
        if (employee->TreeView)
            employee->TreeView->RepaintTree();
        UpdateGroupCaptions();
    }
}

// Returns the first registered list whose caption matches, ignoring case, or null. TeamListView is
// never found here because it is not registered.
TQuorvixContacterListView* TMainForm::FindContactListView(const QString& caption) const
{
    for (const auto& entry : ContactListViews)
        if (entry.first.compare(caption, Qt::CaseInsensitive) == 0)
            return entry.second;
    return nullptr;
}

TQuorvixContacterTreeView* TMainForm::MyContactersTree() const
{
    for (const auto& entry : ContactTreeViews)
        if (entry.first.compare(LVMyContacters, Qt::CaseInsensitive) == 0)
            return entry.second;
    return nullptr;
}

// Finds which list should show loginName and adds the login to it if it is missing. Friend, then
// blacklist, then stranger is checked, in that order. Blacklist and stranger pages return straight
// away. A friend waits until the custom groups have been checked.
TQuorvixContacterListView* TMainForm::LocateContactView(const QString& loginName)
{
    TContactModel& m = QuorvixClient->Model();
    TQuorvixContacterListView* result = nullptr;
    auto addTo = [&loginName](TQuorvixContacterListView* view) {
        if (view && view->Items().IndexOf(loginName) < 0)
            view->Items().Add(loginName);
        return view;
    };
    // A friend who is also listed as blacklisted or a stranger always goes to the friends or group
    // page, because this test comes first.
    if (m.Friends.Contains(loginName))
        result = FindContactListView(LVFriends);
    else if (m.Blacklist.Contains(loginName))
        return addTo(FindContactListView(LVBlacklists));
    else if (m.Strangers.Contains(loginName))
        return addTo(FindContactListView(LVStrangers));
    if (UserConfig->Group.ShowGroup) {
        const int g = GroupMembers.GroupOf(loginName);
        // If a friend "bob" is in group 2 and that group has a page, bob is added there. If the
        // page is missing, the friends view is returned without bob being added to it.
        if (g >= 0) {
            if (TQuorvixContacterListView* view = FindContactListView(GroupMembers[g].Name))
                return addTo(view);
            return result;
        }
    }
    // When the login is in no list and no group, result is null and null comes back. addTo lets
    // null pass through.
    return addTo(result);
}

// Adds each friend's login to the GroupMembers entry named like the friend's model group. Friends
// whose group ID is unknown, or whose group has no entry, are skipped. The own login is skipped
// unless withOwnLogin is set.
void TMainForm::AddFriendsToGroupMembers(bool withOwnLogin)
{
    TContactModel& m = QuorvixClient->Model();
    const QString own = QuorvixClient->LoginName();
    // A friend list names its few groups thousands of times: look each up once.
    QHash<QString, int> groupOfId;
    for (int i = 0; i < m.Friends.Count(); ++i) {
        const auto& user = m.Friends.At(i);
        if (!withOwnLogin && SameLogin(user->LoginName, own))
            continue;
        auto known = groupOfId.constFind(user->GroupID);
        if (known == groupOfId.constEnd()) {
            const auto group = m.Groups.Find(user->GroupID);
            // -1 is cached as well, so an unknown group ID is looked up only once.
            known = groupOfId.insert(user->GroupID, group ? GroupMembers.IndexOf(group->Name) : -1);
        }
        if (known.value() >= 0)
            GroupMembers.AddMember(known.value(), user->LoginName);
    }
}

// Rewrites each group bar's label with its counts. The teams bar shows only a total, for example
// "Teams(4)". Lists and trees show online and total, for example 3 online of 12 gives
// "Friends(3/12)". An empty page, or a missing bar, keeps the bare caption.
void TMainForm::UpdateGroupCaptions()
{
    TQuorvixNavGroups& groups = navForContacters->Groups();
    auto label = [&groups](const QString& caption, const QString& text) {
        const int i = groups.IndexOf(caption);
        if (i >= 0)
            groups.Bar(i)->SetLabel(text);
    };
    if (TeamListView) {
        const int n = TeamListView->Items().Count();
        label(LVTeams, n > 0 ? QStringLiteral("%1(%2)").arg(LVTeams).arg(n) : LVTeams);
    }
    for (const auto& [caption, view] : ContactListViews) {
        // The latest page never shows counts, and the search page shows them only while a search
        // is running.
        if (!view || caption == LVLatests || (caption == LVSearch && !Searching))
            continue;
        const int n = view->Items().Count();
        label(caption, n > 0 ? QStringLiteral("%1(%2/%3)").arg(caption).arg(view->OnlineNumeric).arg(n) : caption);
    }
    for (const auto& [caption, tree] : ContactTreeViews) {
        if (!tree)
            continue;
        const int n = tree->GetEmployeeNodeCount();
        label(caption, n > 0 ? QStringLiteral("%1(%2/%3)").arg(caption).arg(tree->OnlineNumeric).arg(n) : caption);
    }
}

void TMainForm::ApplyFlashCaptionOnOnline(bool value)
{
    // The value is stored so that views created later start with it. List views still leave out
    // strangers, blacklist and latest.
    fCaptionFlashOn = value;
    for (const auto& [caption, view] : ContactListViews)
        if (view)
            view->FlashCaptionOnOnline = ListCaptionFlashes(caption, value);
    for (const auto& entry : ContactTreeViews)
        if (entry.second) {
            entry.second->FlashCaptionOnOnline = value;
            // Trees are repainted so that the new setting shows at once.
            entry.second->RepaintTree();
        }
}

// Rebuilds group 0 and the custom-group pages from the model. List mode puts friends, strangers
// and blacklist on pages. Tree mode builds one tree with a branch per group. Enterprise mode fills
// group pages from the existing tree. Whatever happens inside the try block, the closing steps
// after it always run.
void TMainForm::RebuildContactGroups()
{
    TQuorvixClient& c = *QuorvixClient;
    TContactModel& m = c.Model();
    // enterprise stands for server mode 1. It rules out tree mode and the friends page, and it is
    // the only case that uses the existing MyContactersTree.
    const bool enterprise = c.ServerMode() == 1;
    const bool showTree = UserConfig->Style.ShowTree && !enterprise;
    const bool showGroup = UserConfig->Group.ShowGroup;
    const QString own = c.LoginName();
    TQuorvixContacterListView* friends = enterprise ? nullptr : FindContactListView(LVFriends);
    TQuorvixContacterTreeView* entTree = enterprise ? MyContactersTree() : nullptr;
    if (friends)
        friends->Items().Clear();
    TQuorvixNavGroups& groups = navForContacters->Groups();
    navForContacters->BeginUpdate();
    navForContacters->SetActiveGroupIndex(-1);
    // Flashing stays off while the pages are refilled, and the user's setting from the config is
    // applied again at the end.
    ApplyFlashCaptionOnOnline(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each list sorts its rows once at the end instead of at every insert.
    std::vector<QPointer<TQuorvixContacterListView>> batched;
    const auto batch = [&batched](TQuorvixContacterListView* view) {
        if (view) {
            view->BeginUpdate();
            batched.emplace_back(view);
        }
    };
    for (const auto& entry : ContactListViews)
        batch(entry.second);
    try {
        // Take the custom-group pages down.
        for (int g = 0; g < GroupMembers.Count(); ++g) {
            const QString name = GroupMembers[g].Name;
            for (int i = 0; i < ContactListViews.size(); ++i) {
                // In tree mode the default group is a department named like the
                // friends page: that page is not a group page and stays.
                if (ContactListViews[i].first.compare(name, Qt::CaseInsensitive) != 0 ||
                    ContactListViews[i].second == friends)
                    continue;
                delete ContactListViews[i].second;
                ContactListViews.removeAt(i);
                break;
            }
            const int bar = groups.IndexOf(name);
            if (bar > 0 && bar != groups.IndexOf(LVFriends) && bar != groups.IndexOf(LVMyContacters))
                groups.Delete(bar);
        }
        // Custom-group pages in list and enterprise mode. A login in two
        // groups shows in the first only; placed holds who is on a page.
        QSet<const TQuorvixUser*> placed;
        if (showGroup && !showTree) {
            for (int g = 0; g < GroupMembers.Count(); ++g) {
                const QString name = GroupMembers[g].Name;
                // Group pages are inserted at g + 1, so they follow group 0 in GroupMembers order
                // and come before the fixed bars.
                groups.Insert(g + 1, name);
                TQuorvixContacterListView* view = ContactListViews[CreateContactListView(groups.Object(g + 1), name)].second;
                batch(view);
                for (const QString& login : GroupMembers[g].Members) {
                    std::shared_ptr<TQuorvixUser> user;
                    // In enterprise mode, members are taken from the tree's employees, and logins
                    // missing from the tree are skipped. Otherwise they come from the friend list,
                    // without the own login.
                    if (enterprise) {
                        if (entTree)
                            if (TQuorvixEmployee* e = entTree->FindEmployee(login))
                                user = e->User;
                    } else if (!SameLogin(login, own)) {
                        user = m.Friends.Find(login);
                    }
                    if (!user || placed.contains(user.get()))
                        continue;
                    placed.insert(user.get());
                    FillContactItem(view->Items().GetObject(view->Items().Add(login)), user, false, false);
                }
            }
        }
        if (!enterprise) {
            if (!showTree) {
                // The loop test also checks friends, so with no friends view nothing is filled.
                // Friends already on a group page are left out of this page.
                for (int i = m.Friends.Count() - 1; i >= 0 && friends; --i) {
                    const auto& user = m.Friends.At(i);
                    if (SameLogin(user->LoginName, own))
                        continue;
                    if (placed.contains(user.get()))
                        continue;  // on its group's page
                    FillContactItem(friends->Items().GetObject(friends->Items().Add(user->LoginName)), user, false, false);
                }
                // LocateContactView puts each login on the right page before it is looked up and
                // filled there. A stranger who is also a friend therefore goes to the friends
                // page.
                for (const auto* list : {&m.Strangers, &m.Blacklist})
                    for (int i = 0; i < list->Count(); ++i)
                        if (!SameLogin(list->At(i)->LoginName, own))
                            if (TQuorvixContacterListView* v = LocateContactView(list->At(i)->LoginName))
                                FillContactItem(v->Items().Find(list->At(i)->LoginName), list->At(i), false, false);
            }
            // All old trees registered as my contacts are deleted outside enterprise mode. Going
            // backwards keeps the remaining indices valid while entries are removed.
            for (int i = ContactTreeViews.size() - 1; i >= 0; --i)
                if (ContactTreeViews[i].first.compare(LVMyContacters, Qt::CaseInsensitive) == 0) {
                    delete ContactTreeViews[i].second;
                    ContactTreeViews.removeAt(i);
                }
            // Group 0 shows the friends page in list mode and the tree in tree mode;
            // the friends view stays registered either way.
            if (friends && groups.Object(0)->widget() == friends)
                groups.Object(0)->takeWidget();
            if (friends) {
                friends->hide();
                friends->setParent(this);
            }
            // In tree mode strangers and blacklist are departments of the tree.
            for (const auto& [caption, shown] : {std::pair{LVStrangers, UserConfig->Style.ShowStrangers},
                                                 std::pair{LVBlacklists, UserConfig->Style.ShowBlacklists}})
                if (const int bar = groups.IndexOf(caption); bar >= 0)
                    groups.Bar(bar)->SetBarVisible(!showTree && shown && !Searching);
            if (!showTree) {
                groups.Put(0, LVFriends);
                if (friends) {
                    groups.Object(0)->setWidget(friends);
                    friends->show();
                }
            } else {
                // Tree mode replaces group 0's content with a new tree registered as my contacts.
                // GroupMembers is rebuilt from the model's groups, so the old custom groups are
                // lost in this mode.
                TQuorvixContacterTreeView* tree =
                    ContactTreeViews[CreateContactTreeView(groups.Object(0), LVMyContacters)].second;
                tree->setObjectName(QStringLiteral("MyContactersTree"));
                groups.Put(0, LVMyContacters);
                tree->ResetTreeStyle();
                tree->AdjustPosition = true;
                tree->ShowLine = false;
                tree->ShowBranchImage = false;
                tree->BeginUpdate();
                GroupMembers.Clear();
                int mine = -1;
                // The group named "我的好友" becomes the first branch, matched without regard to case.
                // The other groups follow in model order. Branch IDs are group IDs, which match
                // each friend's GroupID.
                for (int i = 0; i < m.Groups.Count(); ++i)
                    if (m.Groups.At(i)->Name.compare(QStringLiteral("我的好友"), Qt::CaseInsensitive) == 0) {
                        mine = i;
                        break;
                    }
                auto addDepartment = [tree](const QString& name, const QString& id) {
                    auto* b = new TQuorvixBranch(name);
                    b->BranchID = id;
                    tree->AddBranch(b);
                };
                if (mine >= 0) {
                    addDepartment(m.Groups.At(mine)->Name, m.Groups.At(mine)->ID);
                    GroupMembers.AddGroup(m.Groups.At(mine)->Name, m.Groups.At(mine)->ID);
                }
                for (int i = 0; i < m.Groups.Count(); ++i)
                    if (i != mine) {
                        addDepartment(m.Groups.At(i)->Name, m.Groups.At(i)->ID);
                        GroupMembers.AddGroup(m.Groups.At(i)->Name, m.Groups.At(i)->ID);
                    }
                for (int i = 0; i < m.Friends.Count(); ++i) {
                    const auto& user = m.Friends.At(i);
                    if (SameLogin(user->LoginName, own))
                        continue;
                    auto* e = new TQuorvixEmployee(user->LoginName);
                    e->BranchID = user->GroupID;
                    FillEmployee(tree->AddEmployee(e), user, false);
                }
                AddFriendsToGroupMembers(false);
                // ShowGroup is forced to true in tree mode, so SetShowGroups(false) only holds in
                // list or enterprise mode.
                UserConfig->Group.ShowGroup = true;
                // The strangers and blacklist branches use the captions as their IDs. Strangers
                // already in the tree as friends are not added a second time.
                addDepartment(QStringLiteral("陌生人"), LVStrangers);
                for (int i = 0; i < m.Strangers.Count(); ++i) {
                    const QString login = m.Strangers.KeyAt(i);
                    if (SameLogin(login, own) || tree->FindEmployee(login))
                        continue;
                    auto* e = new TQuorvixEmployee(login);
                    e->BranchID = LVStrangers;
                    FillEmployee(tree->AddEmployee(e), c.FindUser(login), false);
                }
                addDepartment(QStringLiteral("黑名单"), LVBlacklists);
                for (int i = 0; i < m.Blacklist.Count(); ++i) {
                    const QString login = m.Blacklist.KeyAt(i);
                    if (SameLogin(login, own))
                        continue;
                    // One employee per login: a blacklisted friend or stranger moves here.
                    if (TQuorvixEmployee* old = tree->FindEmployee(login))
                        tree->DeleteEmployee(old);
                    auto* e = new TQuorvixEmployee(login);
                    e->BranchID = LVBlacklists;
                    FillEmployee(tree->AddEmployee(e), c.FindUser(login), false);
                }
                // Sorting happens once after all inserts. The saved expansion is restored before
                // EndUpdate, so the tree is first drawn in its final state.
                tree->SortAllEmployees();
                tree->ExpandBranches(false);
                RestoreExpandedGroups(tree);
                tree->EndUpdate();
                tree->ScrollToTop();
            }
        }
    } catch (const std::exception& e) {
        // Only std::exception is caught. It is logged and the rebuild stops there, but the views,
        // cursor and navigator are still closed off below.
        AppendLog(QStringLiteral("contact pages not rebuilt: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    // Each surviving batched view sorts and repaints once here.
    for (const auto& view : batched)
        if (view)
            view->EndUpdate();
    QApplication::restoreOverrideCursor();
    navForContacters->EndUpdate();
    ApplyFlashCaptionOnOnline(UserConfig->HintAndSound.FlashCaptionOnOnline);
    // The rebuild always ends on group 0, whichever group was active before.
    navForContacters->SetActiveGroupIndex(0);
    UpdateGroupCaptions();
}

// Stores the choice and rebuilds the pages from it. In tree mode, RebuildContactGroups sets
// ShowGroup back to true.
void TMainForm::SetShowGroups(bool value)
{
    UserConfig->Group.ShowGroup = value;
    RebuildContactGroups();
}

// Every button is reset to 26 pixels and the chosen one becomes 27. A type outside 1 to 3 leaves
// all three at 26 and changes no group. The group computed here is only used to reject such a
// type.
void TMainForm::ContactersButtonClick(int type)
{
    for (TQuorvixButton* b : {btnMyContacters, btnLatests, btnTeams})
        b->setFixedHeight(26);
    const int group = type == 1 ? 0 : type == 2 ? 4 : type == 3 ? 5 : -2;
    if (group == -2)
        return;
    TQuorvixButton* chosen = type == 1 ? btnMyContacters : type == 2 ? btnLatests : btnTeams;
    chosen->setFixedHeight(27);
    // The teams page is reached through the search group's index, as the
    // contact menu decides by the active group's caption.
    if (type == 3) {
        const int teams = navForContacters->Groups().IndexOf(LVTeams);
        // If no bar has the teams caption, index 3, where teams was first placed, is used instead.
        navForContacters->SetActiveGroupIndex(teams >= 0 ? teams : 3);
        return;
    }
    navForContacters->SetActiveGroupIndex(type == 2 ? navForContacters->Groups().IndexOf(LVLatests) : 0);
}

// Showing the search hides every other bar, saves the active group and activates search. Hiding it
// restores the saved group first. Bars turned off in the style are skipped and keep the hidden
// state the search gave them.
void TMainForm::ShowSearchGroup(bool show)
{
    TQuorvixNavGroups& groups = navForContacters->Groups();
    navForContacters->BeginUpdate();
    if (!show)
        navForContacters->SetActiveGroupIndex(SavedGroupIndex);
    const TStyleConfig& style = UserConfig->Style;
    for (int i = 0; i < groups.Count(); ++i) {
        const QString caption = groups.Get(i);
        if (caption == LVSearch)
            continue;
        if (!show && ((caption == LVStrangers && !style.ShowStrangers) ||
                      (caption == LVBlacklists && !style.ShowBlacklists) || (caption == LVTeams && !style.ShowTeams) ||
                      (caption == LVLatests && !style.ShowLatests)))
            continue;
        // A bar's visibility is only set when it actually changes.
        if (groups.Bar(i)->BarVisible() != !show)
            groups.Bar(i)->SetBarVisible(!show);
    }
    const int search = groups.IndexOf(LVSearch);
    if (search >= 0)
        groups.Bar(search)->SetBarVisible(show);
    if (show) {
        SavedGroupIndex = navForContacters->ActiveGroupIndex();
        // If the search bar is missing, search is -1 and no group becomes active.
        navForContacters->SetActiveGroupIndex(search);
    }
    navForContacters->EndUpdate();
}

// Saves the custom groups at once. The predicate keeps only members who are friends now, and the
// own login and enterprise flag go along with them. Exceptions are logged instead of passed on.
void TMainForm::SaveGroupConfig()
{
    QList<TCustomGroup> groups;
    for (const auto& g : GroupMembers.Groups())
        groups.append({g.Name, g.Members});
    TContactModel& m = QuorvixClient->Model();
    try {
        UserConfig->Group.SaveGroupConfig(groups, [&m](const QString& login) { return m.Friends.Contains(login); },
                                          QuorvixClient->LoginName(), QuorvixClient->ServerMode() == 1);
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("GroupConfig.XML not saved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
}

void TMainForm::SaveGroupConfigLater()
{
    QList<TCustomGroup> groups;
    for (const auto& g : GroupMembers.Groups())
        groups.append({g.Name, g.Members});
    // The groups are taken now; a logout, a new login's settings or the
    // window's end write a save that is still pending. Every member is a
    // friend: the groups were made from the friend list just now.
    if (!UserConfig->Group.SaveGroupConfigLater(groups, [](const QString&) { return true; },
                                                QuorvixClient->LoginName(), QuorvixClient->ServerMode() == 1))
        return;
    // The zero-delay shot runs at the next pass of the event loop, bound to this form. UserConfig
    // is checked because it may already be gone by then.
    QTimer::singleShot(0, this, [this] {
        try {
            if (UserConfig)
                UserConfig->Group.FlushPending();
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("GroupConfig.XML not saved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        }
    });
}

// Writes any pending group save first. It then deletes group pages and trees, clears lists and
// caches, and drops the custom groups. Latest, search and teams are emptied but kept for the next
// login.
void TMainForm::TearDownContactPages()
{
    try {
        if (UserConfig)
            UserConfig->Group.FlushPending();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("GroupConfig.XML not saved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    CancelFilter();
    for (const auto& entry : ContactListViews)
        if (entry.second)
            entry.second->Items().Clear();
    if (SearchListView)
        SearchListView->Items().Clear();
    if (LatestListView)
        LatestListView->Items().Clear();
    if (TeamListView)
        TeamListView->Items().Clear();
    TQuorvixNavGroups& groups = navForContacters->Groups();
    for (int i = ContactListViews.size() - 1; i >= 0; --i) {
        const QString caption = ContactListViews[i].first;
        if (ContactListViews[i].second == LatestListView || ContactListViews[i].second == SearchListView)
            continue;
        delete ContactListViews[i].second;
        ContactListViews.removeAt(i);
        // Bars are deleted only for group pages, and never bar 0. This check has to run before
        // GroupMembers is cleared below.
        if (GroupMembers.IndexOf(caption) >= 0) {
            const int bar = groups.IndexOf(caption);
            if (bar > 0)
                groups.Delete(bar);
        }
    }
    for (const auto& entry : ContactTreeViews)
        delete entry.second;
    ContactTreeViews.clear();
    GroupMembers.Clear();
    ExInfoRequested.clear();
    fSearchCache.Clear();
    // Run after all the clearing, so the remaining bars show their bare captions.
    UpdateGroupCaptions();
}

// Flashes the login on every registered list that has it and in the my-contacts tree. The teams
// view is not registered, so it never flashes here.
void TMainForm::StartUserItemFlash(const QString& loginName)
{
    for (const auto& entry : ContactListViews)
        if (TQuorvixContacterListItem* item = entry.second ? entry.second->Items().Find(loginName) : nullptr)
            item->StartFlashImage(0);
    if (TQuorvixContacterTreeView* tree = MyContactersTree())
        if (TQuorvixEmployee* e = tree->FindEmployee(loginName))
            e->StartFlashImage(0);
}

// Stops the flash on the same lists and tree that StartUserItemFlash reaches.
void TMainForm::StopUserItemFlash(const QString& loginName)
{
    for (const auto& entry : ContactListViews)
        if (TQuorvixContacterListItem* item = entry.second ? entry.second->Items().Find(loginName) : nullptr)
            item->StopFlashImage();
    if (TQuorvixContacterTreeView* tree = MyContactersTree())
        if (TQuorvixEmployee* e = tree->FindEmployee(loginName))
            e->StopFlashImage();
}
