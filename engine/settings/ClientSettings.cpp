/*
 * Loads and saves the client's XML settings through TSection and keeps the values in memory for
 * getters and public fields. LoadSettings reads LoginHost.xml and then ClientConfig.XML, whose
 * root holds a login and connection element first and a listener element second. A file that reads
 * well is copied to a .bak file, and a damaged one is restored from that copy. Each Save method
 * reloads its file, changes only its own keys and writes the whole document back. Each setter goes
 * through Change, so a file is written only when a value differs.
 */
#include "engine/settings/ClientSettings.h"

#include "engine/crypto/AesCipher.h"
#include "engine/crypto/DesCipher.h"
#include "engine/settings/AutoStartEntry.h"
#include "engine/settings/SettingsError.h"
#include "engine/settings/SettingsSection.h"
#include "engine/util/HardwareID.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/XmlFile.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <exception>

const QString TClientSettings::ClientConfigFileName = QStringLiteral("ClientConfig.XML");
const QString TClientSettings::LoginHostFileName = QStringLiteral("LoginHost.xml");
const QString TClientSettings::AVSetsFileName = QStringLiteral("AVSets.XML");
const QString TClientSettings::PersonalConfigFileName = QStringLiteral("PersonalConfig.XML");
const QString TClientSettings::StrangersFileName = QStringLiteral("Strangers.XML");
const QString TClientSettings::ProxyPasswordKey = QStringLiteral("GatewaySecret");
const QString TClientSettings::RunValueName = QStringLiteral("Cuiming");
const QStringList TClientSettings::RunValueNames{QStringLiteral("翠鸣"), QStringLiteral("翠鸣2011内部测试版"),
                                                 QStringLiteral("Cuiming")};
const QString TClientSettings::BootArgument = QStringLiteral("-OSBOOT");

namespace {

// Shared body of the setters. It assigns before calling write, so the save reads the new value
// from the field. If the value is equal it returns false and writes nothing; for example,
// SetAutoBusy(true) while fAutoBusy is already true.
template <class T, class Write>
bool Change(T& field, const T& value, Write write)
{
    if (field == value)
        return false;
    field = value;
    write();
    return true;
}

}  // namespace

TClientSettings::TClientSettings(const QString& programFolder, const QString& programFile)
    : fFolders(programFolder),
      fProgramFile(programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile)
{
    // Computed once per object. Both SaveLoginSettings and DecryptSavedPassword use it, so a saved
    // password opens only where these calls report the same values.
    MachineKey = BuildMachineKey();
}

QString TClientSettings::BuildMachineKey()
{
    const TCpuSignature sig = GetCpuSignature();
    // The parts are joined with no separators: the prefix, the disk serial and vendor bytes read
    // as Latin-1, then EAX, EBX, ECX and EDX in decimal.
    return QStringLiteral("QV") + QString::fromLatin1(GetIdeDiskSerial()) + QString::fromLatin1(GetCpuVendor()) +
           QString::number(sig.EAX) + QString::number(sig.EBX) + QString::number(sig.ECX) +
           QString::number(sig.EDX);
}

QString TClientSettings::ClientConfigFile() const
{
    return TUserFolders::ResolvePath(fFolders.ProgramFolder(), ClientConfigFileName);
}
QString TClientSettings::LoginHostFile() const
{
    return TUserFolders::ResolvePath(fFolders.ProgramFolder(), LoginHostFileName);
}
QString TClientSettings::AVSetsFile() const
{
    return TUserFolders::ResolvePath(fFolders.ProgramFolder(), AVSetsFileName);
}
QString TClientSettings::PersonalConfigFile() const
{
    // This is the only file resolved against the user folder; its template has the same name in
    // the program folder.
    return TUserFolders::ResolvePath(fFolders.GetUserFolder(), PersonalConfigFileName);
}
QString TClientSettings::PersonalConfigTemplate() const
{
    return TUserFolders::ResolvePath(fFolders.ProgramFolder(), PersonalConfigFileName);
}

void TClientSettings::SaveDocument(const QString& fileName, const QDomDocument& doc) const
{
    SaveSettingsDocument(fileName, doc);
}

// The root's first child (login and connection) and, when asked, its second (listeners).
QDomElement TClientSettings::LoadClientConfig(QDomDocument& doc, QDomElement* second) const
{
    const QString fileName = ClientConfigFile();
    doc = LoadSettingsDocument(fileName);
    // firstChildElement with no name takes whichever element comes first, so element order, not
    // element names, selects the login part and the listener part.
    const QDomElement first = doc.documentElement().firstChildElement();
    if (first.isNull())
        SettingsFail(fileName, QStringLiteral("缺少登录设置元素"));
    if (second) {
        *second = first.nextSiblingElement();
        if (second->isNull())
            SettingsFail(fileName, QStringLiteral("缺少监听设置元素"));
    }
    return first;
}

void TClientSettings::LoadLoginHost()
{
    const QString fileName = LoginHostFile();
    QDomDocument doc = LoadSettingsDocument(fileName);
    const TSection host(doc, doc.documentElement(), fileName);
    const QString address = host.Text(QStringLiteral("LoginServer"), QStringLiteral("Address"));
    const int port = host.Int(QStringLiteral("LoginServer"), QStringLiteral("Port"));
    // Both values are read before either field changes, so a missing Port leaves the old address
    // and the old port in place.
    fServerAddress = address;
    fServerPort = port;
}

QString TClientSettings::ClientConfigBackupFile() const
{
    return ClientConfigFile() + QStringLiteral(".bak");
}

bool TClientSettings::ReplaceWithInstalledTemplate(const QString& fileName, QString* error) const
{
    const QFileInfo info(fileName);
    // The paths are compared as QFileInfo, so two spellings of the same path match. Only these two
    // program-folder files have templates.
    const bool clientConfig = info == QFileInfo(ClientConfigFile());
    if (!clientConfig && info != QFileInfo(LoginHostFile())) {
        if (error)
            *error = QStringLiteral("%1 没有安装时的模板").arg(fileName);
        return false;
    }
    try {
        // The templates are built into the program: the installed copy is the
        // very file that could not be read. ClientConfig.XML.bak is the copy
        // of the last good file, so damaged ones are numbered after it.
        ReplaceSettingsFile(fileName, BuiltInTemplate(info.fileName()), clientConfig ? 2 : 1);
        return true;
    } catch (const ESettingsError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
}

void TClientSettings::LoadSettings()
{
    LoadLoginHost();
    const QString fileName = ClientConfigFile();
    const QString backup = ClientConfigBackupFile();
    try {
        ReadClientConfig();
    } catch (const ESettingsError& e) {
        // A damaged file is put back from the copy of the last one that read
        // well; without one (or when that fails too) the load fails.
        QByteArray good;
        // throw; rethrows the original ESettingsError, so the caller sees why the config failed,
        // not why the backup failed.
        if (!ReadRegularFile(backup, good))
            throw;
        if (!WriteFileAtomically(fileName, good))
            throw;
        qWarning().noquote() << e.Message() << QStringLiteral("；已从备份恢复");
        // If the restored copy also fails to read, the error propagates and the restored file
        // stays in place.
        ReadClientConfig();
        return;
    }
    // Keep a copy of a file that reads well (best effort: the folder may be read-only).
    QByteArray bytes, old;
    // The backup is written only when it is missing, unreadable or different, so a normal start
    // does not rewrite it.
    if (ReadRegularFile(fileName, bytes) && (!ReadRegularFile(backup, old) || old != bytes))
        WriteFileAtomically(backup, bytes);
}

void TClientSettings::ReadClientConfig()
{
    QDomDocument doc;
    QDomElement secondElement;
    const QDomElement firstElement = LoadClientConfig(doc, &secondElement);
    const QString fileName = ClientConfigFile();
    const TSection first(doc, firstElement, fileName);
    const TSection second(doc, secondElement, fileName);

    const bool autoConnect = first.Bool(QStringLiteral("AutoConnect"));
    fAutoConnectInterval = first.Int(QStringLiteral("AutoConnect"), QStringLiteral("Interval"));
    fAutoConnectTimes = first.Int(QStringLiteral("AutoConnect"), QStringLiteral("Times"));
    // Auto-connect is on only when all three values allow it. For example, AutoConnect true with
    // Interval 30 and Times 0 loads as off, while the interval and times are kept as read.
    fAutoConnect = autoConnect && fAutoConnectInterval != 0 && fAutoConnectTimes != 0;

    const QString proxy = QStringLiteral("ProxyServer");
    TProxySettings p;
    p.Type = first.Int(proxy, QStringLiteral("Type"));
    p.Address = first.Text(proxy, QStringLiteral("Address"));
    p.Port = first.Int(proxy, QStringLiteral("Port"));
    p.UserName = first.Text(proxy, QStringLiteral("UserName"));
    // Errors already raised as ESettingsError pass through unchanged; any other exception from
    // DecryptHexToStr becomes a settings failure that names the file.
    try {
        p.Password = DecryptHexToStr(first.Text(proxy, QStringLiteral("Password")), ProxyPasswordKey);
    } catch (const ESettingsError&) {
        throw;
    } catch (const std::exception& e) {
        SettingsFail(fileName, QStringLiteral("代理密码无法解密：%1").arg(QString::fromUtf8(e.what())));
    }
    p.Domain = first.Text(proxy, QStringLiteral("Domain"));
    fProxy = p;  // stored directly: loading writes nothing back

    LoginName = first.Text(QStringLiteral("LoginName"));
    SavedPassword = first.Text(QStringLiteral("Password"));
    // A non-empty stored cipher text is what marks the password as saved, and the file's AutoLogin
    // counts only when a password is saved.
    PasswordSaved = !SavedPassword.isEmpty();
    SavedLoginState = std::uint8_t(first.Int(QStringLiteral("LoginState")));
    SavedLeaveMessage = first.Text(QStringLiteral("LeaveMessage"));
    fAutoLogin = first.Bool(QStringLiteral("AutoLogin")) && PasswordSaved;

    // The result of WriteAutoStart is not checked, so an autostart folder that cannot be written
    // does not stop the load.
    fAutoStart = first.Bool(QStringLiteral("AutoStart"));
    WriteAutoStart(fAutoStart);  // every start makes the log-on entry match the file

    // Cleared first, so a reload replaces the list instead of adding to it. Every child element of
    // LoginedUsers is read, whatever its name.
    LoginedUsers.clear();
    const QDomElement users = firstElement.firstChildElement(QStringLiteral("LoginedUsers"));
    if (users.isNull())
        SettingsFail(fileName, QStringLiteral("缺少元素 LoginedUsers"));
    for (QDomElement u = users.firstChildElement(); !u.isNull(); u = u.nextSiblingElement())
        LoginedUsers << u.text();

    // The fields are assigned as each key is read, so a failure here leaves the login fields from
    // this read already changed.
    fMainListenPort = second.Int(QStringLiteral("MainListenPort"));
    fUsePort80 = second.Bool(QStringLiteral("UserPort80"));
    fUsePort443 = second.Bool(QStringLiteral("UserPort443"));
}

void TClientSettings::SaveLoginSettings()
{
    if (ReLoggingIn)
        return;  // an automatic re-login changes nothing the user chose
    QDomDocument doc;
    TSection first(doc, LoadClientConfig(doc), ClientConfigFile());
    first.Set(QStringLiteral("LoginName"), LoginName);

    // Saving continues while a password is requested or already saved. The plain password is
    // encrypted under MachineKey, so the stored text opens only with that key.
    if (SavePasswordRequested || PasswordSaved) {
        // An empty password (one that could not be deciphered) is never stored:
        // the password already saved stays as it is.
        if (!Password.isEmpty()) {
            SavedPassword = AESEncryptStr(Password, MachineKey);
            PasswordSaved = true;
        }
        first.Set(QStringLiteral("Password"), PasswordSaved ? SavedPassword : QString());
    } else {
        first.Set(QStringLiteral("Password"), QString());
        SavedPassword.clear();
        PasswordSaved = false;
        fAutoLogin = false;
    }

    first.Set(QStringLiteral("LoginState"), int(SavedLoginState));
    // The leave message is kept only for state 2. For example, state 1 writes an empty
    // LeaveMessage even when SavedLeaveMessage has text.
    first.Set(QStringLiteral("LeaveMessage"), SavedLoginState == 2 ? SavedLeaveMessage : QString());

    // A login made with the saved password leaves the history untouched.
    if (!UseSavedPassword) {
        // Removing from the back keeps the indexes valid. The match ignores case, so [bob, Alice]
        // with LoginName alice becomes [bob, alice], with the most recent last.
        for (int i = LoginedUsers.size() - 1; i >= 0; --i)
            if (LoginedUsers[i].compare(LoginName, Qt::CaseInsensitive) == 0)
                LoginedUsers.removeAt(i);
        LoginedUsers << LoginName;
        QDomElement users = first.Element(QStringLiteral("LoginedUsers"));
        // Every child node is dropped, not only User elements, and the list is then written back
        // in memory order.
        while (users.hasChildNodes())
            users.removeChild(users.firstChild());
        for (const QString& login : LoginedUsers) {
            QDomElement u = doc.createElement(QStringLiteral("User"));
            u.appendChild(doc.createTextNode(login));
            users.appendChild(u);
        }
    }
    SaveDocument(ClientConfigFile(), doc);
}

void TClientSettings::SaveConnectionSettings()
{
    QDomDocument doc;
    QDomElement secondElement;
    TSection first(doc, LoadClientConfig(doc, &secondElement), ClientConfigFile());
    TSection second(doc, secondElement, ClientConfigFile());
    first.Set(QStringLiteral("LoginServer"), fServerAddress, QStringLiteral("Address"));
    first.Set(QStringLiteral("LoginServer"), fServerPort, QStringLiteral("Port"));
    const QString proxy = QStringLiteral("ProxyServer");
    first.Set(proxy, fProxy.Type, QStringLiteral("Type"));
    first.Set(proxy, fProxy.Address, QStringLiteral("Address"));
    first.Set(proxy, fProxy.Port, QStringLiteral("Port"));
    first.Set(proxy, fProxy.UserName, QStringLiteral("UserName"));
    // An encryption failure becomes ESettingsError before SaveDocument runs, so ClientConfig.XML
    // keeps its old values.
    try {
        first.Set(proxy, EncryptStrToHex(fProxy.Password, ProxyPasswordKey), QStringLiteral("Password"));
    } catch (const std::exception& e) {
        throw ESettingsError(QStringLiteral("代理密码无法保存：%1").arg(QString::fromUtf8(e.what())));
    }
    first.Set(proxy, fProxy.Domain, QStringLiteral("Domain"));
    first.SetBool(QStringLiteral("AutoConnect"), fAutoConnect);
    first.Set(QStringLiteral("AutoConnect"), fAutoConnectInterval, QStringLiteral("Interval"));
    first.Set(QStringLiteral("AutoConnect"), fAutoConnectTimes, QStringLiteral("Times"));
    second.Set(QStringLiteral("MainListenPort"), fMainListenPort);
    second.SetBool(QStringLiteral("UserPort80"), fUsePort80);
    second.SetBool(QStringLiteral("UserPort443"), fUsePort443);
    // ClientConfig.XML is written before LoginHost.xml; if the second write throws, the first has
    // already been saved.
    SaveDocument(ClientConfigFile(), doc);

    // The server is read back from LoginHost.xml at the next start, so it is
    // kept there too; otherwise a changed server would not persist.
    const QString hostFile = LoginHostFile();
    QDomDocument host;
    // A LoginHost.xml that is missing, does not parse or has no root is replaced by a minimal
    // document with an empty LoginHost root.
    if (!QFile::exists(hostFile) || !LoadXmlFile(hostFile, host) || host.documentElement().isNull())
        LoadXmlBytes(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?><LoginHost/>"), host);
    TSection hostSection(host, host.documentElement(), hostFile);
    hostSection.Set(QStringLiteral("LoginServer"), fServerAddress, QStringLiteral("Address"));
    hostSection.Set(QStringLiteral("LoginServer"), fServerPort, QStringLiteral("Port"));
    SaveDocument(hostFile, host);
}

void TClientSettings::SaveAutoLogin()
{
    QDomDocument doc;
    TSection first(doc, LoadClientConfig(doc), ClientConfigFile());
    first.SetBool(QStringLiteral("AutoLogin"), fAutoLogin);
    SaveDocument(ClientConfigFile(), doc);
}

void TClientSettings::SaveAutoStart()
{
    QDomDocument doc;
    TSection first(doc, LoadClientConfig(doc), ClientConfigFile());
    first.SetBool(QStringLiteral("AutoStart"), fAutoStart);
    SaveDocument(ClientConfigFile(), doc);
}

void TClientSettings::ClearSavedPassword()
{
    QDomDocument doc;
    TSection first(doc, LoadClientConfig(doc), ClientConfigFile());
    first.Set(QStringLiteral("Password"), QString());
    SaveDocument(ClientConfigFile(), doc);
    // Memory is cleared only after the write; if SaveDocument throws, the saved password and
    // auto-login stay as they were in memory.
    SavedPassword.clear();
    PasswordSaved = false;
    fAutoLogin = false;
}

void TClientSettings::ClearLoginHistory()
{
    QDomDocument doc;
    TSection first(doc, LoadClientConfig(doc), ClientConfigFile());
    first.Set(QStringLiteral("LoginName"), QString());
    first.Set(QStringLiteral("Password"), QString());
    first.Set(QStringLiteral("LeaveMessage"), QString());
    // The login state goes back to 1 and the name, password and message are emptied. AutoLogin in
    // the file is left unchanged.
    first.Set(QStringLiteral("LoginState"), 1);
    QDomElement users = first.Element(QStringLiteral("LoginedUsers"));
    for (QDomElement u = users.firstChildElement(QStringLiteral("User")); !u.isNull();) {
        // The next element is taken before removal, because u is detached once it is removed.
        const QDomElement next = u.nextSiblingElement(QStringLiteral("User"));
        users.removeChild(u);
        u = next;
    }
    SaveDocument(ClientConfigFile(), doc);
    SavedPassword.clear();
    PasswordSaved = false;
    fAutoLogin = false;
    LoginedUsers.clear();
}

bool TClientSettings::WriteAutoStart(bool enabled) const
{
    // Enabling writes one entry under RunValueName with BootArgument as its only argument.
    // Disabling removes every name in RunValueNames, so entries under the other listed names are
    // cleaned up too.
    if (enabled)
        return TAutoStartEntry::Write(RunValueName, fProgramFile, {BootArgument});
    return TAutoStartEntry::Remove(RunValueNames);
}

void TClientSettings::LoadAVSets()
{
    try {
        const QString fileName = AVSetsFile();
        QDomDocument doc = LoadSettingsDocument(fileName);
        const TSection devices(doc, doc.documentElement(), fileName);
        const QString id = QStringLiteral("DeviceID");
        const int video = devices.Int(QStringLiteral("VideoDevice"), id);
        const int mic = devices.Int(QStringLiteral("MicDevice"), id);
        const int speaker = devices.Int(QStringLiteral("SpeakerDevice"), id);
        // Negative indexes load as 0; for example, a -1 written by SaveAVSets loads as device 0.
        VideoDeviceIndex = qMax(video, 0);
        MicDeviceIndex = qMax(mic, 0);
        SpeakerDeviceIndex = qMax(speaker, 0);
    } catch (const ESettingsError&) {
        // Any settings error sets all three indexes to 0, even ones that could have been read.
        VideoDeviceIndex = MicDeviceIndex = SpeakerDeviceIndex = 0;
    }
}

bool TClientSettings::SaveAVSets()
{
    const QString fileName = AVSetsFile();
    const QString id = QStringLiteral("DeviceID");
    const std::pair<QString, int> devices[] = {{QStringLiteral("VideoDevice"), VideoDeviceIndex},
                                               {QStringLiteral("MicDevice"), MicDeviceIndex},
                                               {QStringLiteral("SpeakerDevice"), SpeakerDeviceIndex}};
    QDomDocument doc;
    try {
        doc = LoadSettingsDocument(fileName);
    } catch (const ESettingsError&) {
        // Missing or damaged: made anew, so the device choice is kept from now on.
        doc = QDomDocument();
        doc.appendChild(doc.createElement(QStringLiteral("AVSets")));
    }
    QDomElement root = doc.documentElement();
    bool changed = false;
    for (const auto& [name, index] : devices) {
        QDomElement e = root.firstChildElement(name);
        if (e.isNull())
            e = root.appendChild(doc.createElement(name)).toElement();
        bool ok = false;
        // ok must also hold: a missing or non-numeric attribute converts to 0, so without this
        // check index 0 would never be written into a new element.
        if (e.attribute(id).toInt(&ok) == index && ok)
            continue;
        e.setAttribute(id, index);
        changed = true;
    }
    if (changed)
        SaveDocument(fileName, doc);
    return changed;
}

// The user's PersonalConfig.XML, copied from the template when it is missing
// or no longer loads (a damaged copy is moved aside as .bak, so the user's settings
// start again from the installed ones instead of failing every login).
QString TClientSettings::EnsurePersonalConfig() const
{
    const QString fileName = PersonalConfigFile();
    EnsureSettingsFile(fileName, PersonalConfigTemplate(), true);
    return fileName;
}

void TClientSettings::LoadPersonalConfig()
{
    const QString fileName = EnsurePersonalConfig();
    QDomDocument doc = LoadSettingsDocument(fileName);
    TSection personal(doc, doc.documentElement(), fileName);
    // These reads are not caught; a missing AutoLeave, Interval, AutoBusy or ShareCamera throws
    // before any field changes.
    const bool autoLeave = personal.Bool(QStringLiteral("AutoLeave"));
    const int interval = personal.Int(QStringLiteral("AutoLeave"), QStringLiteral("Interval"));
    const bool autoBusy = personal.Bool(QStringLiteral("AutoBusy"));
    const bool shareCamera = personal.Bool(QStringLiteral("ShareCamera"));
    // An AutoLeave with Interval 0 loads as off, while the interval itself is kept as read.
    fAutoLeave = autoLeave && interval != 0;
    fAutoLeaveInterval = interval;
    fAutoBusy = autoBusy;
    fShareCamera = shareCamera;
    // Only ShowRemark may be missing. When its read fails, ShowRemark is written back as true, and
    // a failure of that write propagates.
    try {
        fShowRemark = personal.Bool(QStringLiteral("ShowRemark"));
    } catch (const ESettingsError&) {
        personal.SetBool(QStringLiteral("ShowRemark"), true);
        SaveDocument(fileName, doc);
        fShowRemark = true;
    }
}

void TClientSettings::SavePersonalConfig()
{
    // Goes through EnsurePersonalConfig, so saving also works when LoadPersonalConfig has not run
    // yet.
    const QString fileName = EnsurePersonalConfig();
    QDomDocument doc = LoadSettingsDocument(fileName);
    TSection personal(doc, doc.documentElement(), fileName);
    personal.SetBool(QStringLiteral("AutoLeave"), fAutoLeave);
    personal.Set(QStringLiteral("AutoLeave"), fAutoLeaveInterval, QStringLiteral("Interval"));
    personal.SetBool(QStringLiteral("AutoBusy"), fAutoBusy);
    personal.SetBool(QStringLiteral("ShareCamera"), fShareCamera);
    personal.SetBool(QStringLiteral("ShowRemark"), fShowRemark);
    SaveDocument(fileName, doc);
}

bool TClientSettings::DecryptSavedPassword(QString& password, QString* error) const
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Both the flag and the cipher text are checked, because SavedPassword can be cleared while
    // PasswordSaved is still set by a caller.
    if (!PasswordSaved || SavedPassword.isEmpty())
        return refuse(QStringLiteral("并未保存登录密码，不能自动登录"));
    QString plain;
    try {
        plain = AESDecyptStr(SavedPassword, MachineKey);
    } catch (const std::exception&) {
        plain.clear();
    }
    if (plain.isEmpty())
        return refuse(QStringLiteral("保存的登录密码无法解密（配置文件可能来自其他计算机或已损坏），请重新输入密码"));
    password = plain;
    return true;
}

bool TClientSettings::SetAutoLogin(bool value)
{
    return Change(fAutoLogin, value, [this] { SaveAutoLogin(); });
}

bool TClientSettings::SetAutoStart(bool value)
{
    // The autostart entry is changed before the file, and the entry's result is not checked.
    return Change(fAutoStart, value, [this] {
        WriteAutoStart(fAutoStart);
        SaveAutoStart();
    });
}

bool TClientSettings::SetAutoConnect(bool value)
{
    // Each connection setter rewrites the whole connection part and LoginHost.xml, not only its
    // own key.
    return Change(fAutoConnect, value, [this] { SaveConnectionSettings(); });
}
bool TClientSettings::SetAutoConnectInterval(int seconds)
{
    return Change(fAutoConnectInterval, seconds, [this] { SaveConnectionSettings(); });
}
bool TClientSettings::SetAutoConnectTimes(int times)
{
    return Change(fAutoConnectTimes, times, [this] { SaveConnectionSettings(); });
}
bool TClientSettings::SetAutoLeave(bool value)
{
    return Change(fAutoLeave, value, [this] { SavePersonalConfig(); });
}
bool TClientSettings::SetAutoLeaveInterval(int minutes)
{
    return Change(fAutoLeaveInterval, minutes, [this] { SavePersonalConfig(); });
}
bool TClientSettings::SetAutoBusy(bool value)
{
    return Change(fAutoBusy, value, [this] { SavePersonalConfig(); });
}
bool TClientSettings::SetShowRemark(bool value)
{
    return Change(fShowRemark, value, [this] { SavePersonalConfig(); });
}
bool TClientSettings::SetShareCamera(bool value)
{
    return Change(fShareCamera, value, [this] { SavePersonalConfig(); });
}
bool TClientSettings::SetServerAddress(const QString& value)
{
    // For example, changing "ABC" to "abc" returns false and writes nothing.
    if (fServerAddress.compare(value, Qt::CaseInsensitive) == 0)
        return false;
    fServerAddress = value;
    SaveConnectionSettings();
    return true;
}
bool TClientSettings::SetServerPort(int value)
{
    return Change(fServerPort, value, [this] { SaveConnectionSettings(); });
}
bool TClientSettings::SetMainListenPort(int value)
{
    return Change(fMainListenPort, value, [this] { SaveConnectionSettings(); });
}
bool TClientSettings::SetUsePort80(bool value)
{
    return Change(fUsePort80, value, [this] { SaveConnectionSettings(); });
}
bool TClientSettings::SetUsePort443(bool value)
{
    return Change(fUsePort443, value, [this] { SaveConnectionSettings(); });
}
bool TClientSettings::SetProxy(const TProxySettings& value)
{
    // The whole proxy value is compared, so changing any one field saves the full connection part.
    return Change(fProxy, value, [this] { SaveConnectionSettings(); });
}
