#include "ContactsFixture.h"

#include "platform/XmlFile.h"
#include "ui/controls/QuorvixButton.h"
#include "shell/links/GXUtils.h"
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

const char* const kEnvNames[4] = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"};

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

Timing FastTiming()
{
    Timing t;
    t.ConnectTimeout = 2000;
    t.HeartbeatInterval = 150;
    t.ReceiveTimeout = 800;
    t.SupervisionRoundPause = 30;
    t.SupervisionStepPause = 5;
    t.ReconnectCountdownStep = 40;
    t.ReconnectConnectWaitStep = 10;
    t.ConfigReadRetryDelay = 10;
    return t;
}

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

void ContactPagesTest::SetUp()
{
    ASSERT_TRUE(fTemp.isValid());
    for (int i = 0; i < 4; ++i) {
        fOldEnv[i] = qgetenv(kEnvNames[i]);
        const QString dir = fTemp.path() + QLatin1Char('/') + QString::fromLatin1(kEnvNames[i]).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(kEnvNames[i], QFile::encodeName(dir));
    }
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    fRoot = fTemp.path() + QStringLiteral("/root/");
    fProgramFolder = fRoot + QStringLiteral("GXQM/");
    CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM"), fProgramFolder.chopped(1));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), fProgramFolder + QStringLiteral("History.dat")));
    TQuorvixSkinForm::SetSkinsFolder(fProgramFolder + QStringLiteral("Skins"));

    fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
    fStore = std::make_unique<TAccountStore>();
    fStore->SeedJson(QByteArray(kSeed));
    fService = std::make_unique<TLoginService>(*fServer, *fStore);
    fContacts = std::make_unique<TContactStore>(*fStore);
    fContactService = std::make_unique<TContactService>(*fServer, *fService, *fStore, *fContacts);
    ASSERT_TRUE(fServer->Listen(0));
    fWeb = std::make_unique<TStandinWebService>(*fStore, fServer->Port());
    ASSERT_TRUE(fWeb->Listen(0));
    WriteIniString(fRoot + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"),
                   fWeb->BaseURL() + QStringLiteral("/hosts"));
    PlaySoundHook() = [this](const QString& file) { fSounds << file; };
}

void ContactPagesTest::TearDown()
{
    PlaySoundHook() = nullptr;
    if (HasFailure())
        std::fprintf(stderr, "Logs.txt:\n%s\n", qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("Logs.txt")).constData());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
    fForm.reset();
    for (auto& peer : fPeers)
        if (peer->Connected())
            peer->Logout();
    fPeers.clear();
    qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    fWeb.reset();
    TQuorvixSkinForm::SetSkinsFolder(QString());
    for (int i = 0; i < 4; ++i)
        qputenv(kEnvNames[i], fOldEnv[i]);
}

void ContactPagesTest::SetStyleTemplate(const QString& name, const QString& value)
{
    SetXmlValue(fProgramFolder + QStringLiteral("StyleConfig.XML"), name, value);
}

void ContactPagesTest::SetHintTemplate(const QString& name, const QString& value)
{
    SetXmlValue(fProgramFolder + QStringLiteral("HintAndSoundConfig.XML"), name, value);
}

TMainForm& ContactPagesTest::Form()
{
    if (!fForm) {
        fForm = std::make_unique<TMainForm>(fProgramFolder, fChat, TShellTiming(), FastTiming());
        TQuorvixClient& c = *fForm->QuorvixClient;
        c.SetMainListenPort(0);
        c.SetAutoConnect(false);
        fForm->show();
    }
    return *fForm;
}

bool ContactPagesTest::LogInA()
{
    TMainForm& form = Form();
    form.edLoginName->setText(QStringLiteral("10001"));
    form.edPassword->setText(QStringLiteral("pw"));
    form.btLogin->click();
    return qxtest::WaitFor([&] { return form.IsLoggedIn() && form.FriendListReady; });
}

void ContactPagesTest::LogOutA()
{
    fForm->actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fForm->IsLoggedIn() && fServer->Sessions().size() == fPeers.size(); }));
    fForm->FriendListReady = false;
}

TQuorvixClient& ContactPagesTest::Peer(const QString& login)
{
    const QString folder = fTemp.path() + QStringLiteral("/peer-%1/").arg(login);
    QDir().mkpath(folder);
    for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
        QFile::copy(fProgramFolder + QLatin1String(name), folder + QLatin1String(name));
    auto client = std::make_unique<TQuorvixClient>(nullptr, folder, FastTiming());
    client->SetServerAddress(QStringLiteral("127.0.0.1"));
    client->SetServerPort(fServer->Port());
    client->SetMainListenPort(0);
    client->SetUsePort80(false);
    client->SetUsePort443(false);
    client->SetAutoConnect(false);
    TQuorvixClient& c = *client;
    fPeers.push_back(std::move(client));
    bool got = false;
    c.OnGettedFriendList = [&got](QObject*) { got = true; };
    c.Login(login, QStringLiteral("pw"), 1, QString(), false);
    EXPECT_TRUE(qxtest::WaitFor([&] { return got; })) << login.toStdString();
    c.OnGettedFriendList = nullptr;
    return c;
}

TQuorvixContacterListView* ContactPagesTest::Page(const QString& caption) const
{
    return fForm->FindContactListView(caption);
}

TQuorvixContacterTreeView* ContactPagesTest::Tree() const { return fForm->MyContactersTree(); }

QStringList ContactPagesTest::Logins(TQuorvixContacterListView* view)
{
    QStringList logins;
    if (!view)
        return {QStringLiteral("<no page>")};
    for (int i = 0; i < view->Items().Count(); ++i)
        logins << view->Items().Get(i);
    return logins;
}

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

QString ContactPagesTest::BarLabel(const QString& caption) const
{
    TQuorvixNavGroups& groups = fForm->navForContacters->Groups();
    const int i = groups.IndexOf(caption);
    if (i < 0)
        return QStringLiteral("<no group>");
    return groups.Bar(i)->Label().isEmpty() ? groups.Get(i) : groups.Bar(i)->Label();
}

void ContactPagesTest::SelectOnPage(TQuorvixContacterListView* view, const QString& login)
{
    auto& items = view->Items();
    for (int i = 0; i < items.Count(); ++i)
        items.GetObject(i)->SetSelected(items.Get(i) == login);
}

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
