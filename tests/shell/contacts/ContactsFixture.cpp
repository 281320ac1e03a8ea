/*
 * Sets up the contact-page tests. It lays out an installed program tree and seeds the server's
 * store from JSON: own login 10001 with three groups, a friend in each, a friend who is also
 * blacklisted, and a blacklisted non-friend. It then starts the in-process server with chat and
 * contact handlers. Form builds the main window lazily and LogInA drives its login controls. Page
 * readers such as Logins, Departments and BarLabel flatten the views into string lists, returning
 * marker strings when a page or tree is missing. The template setters rewrite XML files, and the
 * tests call them before LogInA.
 */
#include "ContactsFixture.h"

#include "platform/XmlFile.h"
#include "ui/controls/QuorvixButton.h"
#include "suite/links/GXUtils.h"
#include "shell/main/MainFormChatHost.h"
#include "shell/util/ShellUtils.h"
#include "ui/contacts/QuorvixBranch.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/contacts/QuorvixTreeNode.h"
#include "ui/controls/QuorvixNavBar.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Own login 10001 with three groups; a friend in each, a friend who is also
// blacklisted, a blacklisted non-friend.
const char* const kSeed = R"({
  "accounts": [
    {"login": "10001", "password": "pw", "name": "演示一"},
    {"login": "10002", "password": "pw", "name": "张三", "watchword": "hello"},
    {"login": "10003", "password": "pw", "name": "Q李四"},
    {"login": "10004", "password": "pw", "name": "王五", "watchword": "zs fan"},
    {"login": "10005", "password": "pw", "name": "赵六"},
    {"login": "10006", "password": "pw", "name": "钱七"},
    {"login": "10008", "password": "pw", "name": "孙八"}
  ],
  "groups": [
    {"owner": "10001", "id": "g1", "name": "我的好友"},
    {"owner": "10001", "id": "g2", "name": "同事"},
    {"owner": "10001", "id": "g3", "name": "同学"}
  ],
  "friends": [
    {"owner": "10001", "friend": "10002", "group": "g2"},
    {"owner": "10001", "friend": "10003", "group": "g1"},
    {"owner": "10001", "friend": "10004", "group": "g3"},
    {"owner": "10001", "friend": "10006", "group": "g1"},
    {"owner": "10002", "friend": "10001", "group": ""}
  ],
  "blacklist": [
    {"owner": "10001", "login": "10005"},
    {"owner": "10001", "login": "10006"}
  ]
})";

// Sets the Value attribute on the first root child with this name, appending the element when it
// is absent; for example, ShowTree false becomes a ShowTree element with Value false. Its ASSERTs
// only leave this void helper, so the calling test goes on after a failed load or save.
void SetXmlValue(const QString& file, const QString& name, const QString& value)
{
    QDomDocument doc;
    ASSERT_TRUE(LoadXmlFile(file, doc)) << file.toStdString();
    QDomElement e = doc.documentElement().firstChildElement(name);
    if (e.isNull()) {
        e = doc.createElement(name);
        doc.documentElement().appendChild(e);
    }
    e.setAttribute(QStringLiteral("Value"), value);
    ASSERT_TRUE(SaveXmlFile(file, doc));
}

}  // namespace

// The order matters: the installed tree exists before the server objects are made, and the store
// is seeded before the chat and contact services are built on it. The server is started only after
// its handlers exist.
void ContactPagesTest::SetUp()
{
    ShellFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    LayInstalledTree();
    // Peer engines read their settings from the same program folder as the main form.
    fPeerSettingsFolder = fProgramFolder;
    MakeStandin();
    fStore->SeedJson(QByteArray(kSeed));
    fChatService = std::make_unique<TChatService>(*fServer, *fService, *fStore);
    fContacts = std::make_unique<TContactStore>(*fStore);
    fContactService = std::make_unique<TContactService>(*fServer, *fService, *fStore, *fContacts);
    StartStandin();
    // Every sound file the code under test plays is recorded in fSounds; TearDown clears the hook
    // before the fixture goes away.
    PlaySoundHook() = [this](const QString& file) { fSounds << file; };
}

void ContactPagesTest::TearDown()
{
    PlaySoundHook() = nullptr;
    ShellFixture::TearDown();
}

void ContactPagesTest::SetStyleTemplate(const QString& name, const QString& value)
{
    SetXmlValue(fProgramFolder + QStringLiteral("StyleConfig.XML"), name, value);
}

void ContactPagesTest::SetHintTemplate(const QString& name, const QString& value)
{
    SetXmlValue(fProgramFolder + QStringLiteral("HintAndSoundConfig.XML"), name, value);
}

// Created once and reused on later calls. Message sounds go to fMessageSounds instead of being
// played. The form is shown because the tests check visibility and focus.
TMainForm& ContactPagesTest::Form()
{
    if (!fForm) {
        MakeForm(fChat);
        fForm->ChatHost().PlaySoundFile = [this](const QString& file) { fMessageSounds << file; };
        fForm->show();
    }
    return *fForm;
}

// True only when the form is logged in and FriendListReady is set, so the pages are built. Returns
// false on timeout, which is 10 s unless a test passes more.
bool ContactPagesTest::LogInA(int timeoutMs)
{
    TMainForm& form = Form();
    form.edLoginName->setText(QStringLiteral("10001"));
    form.edPassword->setText(QStringLiteral("pw"));
    form.btLogin->click();
    return qxtest::WaitFor([&] { return form.IsLoggedIn() && form.FriendListReady; }, timeoutMs);
}

// Waits until the server holds exactly one session per peer, meaning A's session is gone. It then
// clears FriendListReady by hand so the next LogInA waits for a fresh friend list instead of
// returning at once.
void ContactPagesTest::LogOutA()
{
    fForm->actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fForm->IsLoggedIn() && fServer->Sessions().size() == fPeers.size(); }));
    fForm->FriendListReady = false;
}

TQuorvixClient& ContactPagesTest::Peer(const QString& login)
{
    return LoggedInEngine(login);
}

TQuorvixContacterListView* ContactPagesTest::Page(const QString& caption) const
{
    return fForm->FindContactListView(caption);
}

TQuorvixContacterTreeView* ContactPagesTest::Tree() const { return fForm->MyContactersTree(); }

// A missing page yields the single entry <no page>, so a comparison fails instead of dereferencing
// null.
QStringList ContactPagesTest::Logins(TQuorvixContacterListView* view)
{
    QStringList logins;
    if (!view)
        return {QStringLiteral("<no page>")};
    for (int i = 0; i < view->Items().Count(); ++i)
        logins << view->Items().Get(i);
    return logins;
}

// The root is the parent of a branch node whose own parent is not a branch; the last such branch
// decides. No branches gives an empty list. Expanded departments get a + suffix, for example 总部+
// when the path to the own department is open.
QStringList ContactPagesTest::Departments() const
{
    QStringList names;
    TQuorvixContacterTreeView* tree = Tree();
    if (!tree)
        return {QStringLiteral("<no tree>")};
    const TQuorvixTreeNode* root = nullptr;
    for (const auto& b : tree->Branchs())
        if (b->Node && b->Node->Parent && !b->Node->Parent->Branch)
            root = b->Node->Parent;
    if (!root)
        return names;
    for (const auto& child : root->Children)
        if (child->Branch)
            names << child->Branch->BranchName + (child->Expanded ? QStringLiteral("+") : QString());
    return names;
}

// Lists only direct employee children in tree order, skipping nested departments. Every branch
// with this name contributes, so same-named departments would merge.
QStringList ContactPagesTest::DepartmentMembers(const QString& department) const
{
    QStringList logins;
    TQuorvixContacterTreeView* tree = Tree();
    if (!tree)
        return {QStringLiteral("<no tree>")};
    for (const auto& b : tree->Branchs())
        if (b->BranchName == department && b->Node)
            for (const auto& child : b->Node->Children)
                if (child->Employee)
                    logins << child->Employee->LoginName;
    return logins;
}

// An empty bar label falls back to the group caption, so an empty page reads as its bare caption;
// a caption that is not a group gives <no group>.
QString ContactPagesTest::BarLabel(const QString& caption) const
{
    TQuorvixNavGroups& groups = fForm->navForContacters->Groups();
    const int i = groups.IndexOf(caption);
    if (i < 0)
        return QStringLiteral("<no group>");
    return groups.Bar(i)->Label().isEmpty() ? groups.Get(i) : groups.Bar(i)->Label();
}

// Visits every item so the match is selected and all others are deselected.
void ContactPagesTest::SelectOnPage(TQuorvixContacterListView* view, const QString& login)
{
    auto& items = view->Items();
    for (int i = 0; i < items.Count(); ++i)
        items.GetObject(i)->SetSelected(items.Get(i) == login);
}

// Polls the top-level widgets for a visible message box named ContactQuestion, keeping the last
// one found. Returns false if none appears before WaitFor gives up; otherwise it clicks OK or
// Cancel according to ok.
bool ContactPagesTest::AnswerQuestion(bool ok)
{
    QMessageBox* box = nullptr;
    qxtest::WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->objectName() == QStringLiteral("ContactQuestion"))
                box = b;
        return box != nullptr;
    });
    if (!box)
        return false;
    box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    return true;
}
