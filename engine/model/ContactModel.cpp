/*
 * Keeps the session's contact lists consistent. GetUser searches Friends, Blacklist and Strangers
 * in that order and makes a cached record when none is found. It then removes a stranger or
 * OtherUsers entry that duplicates a higher list. Records are built by NewUser and filled from the
 * per-user cache. Strangers is mirrored in an XML file, which LoadStrangers reads and
 * SaveStrangers rewrites.
 */
#include "engine/model/ContactModel.h"

#include "engine/model/PlausibleLogin.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/SettingsError.h"
#include "platform/XmlFile.h"

#include <QDomDocument>
#include <QFile>
#include <QtDebug>

namespace {
const char* const StrangersTemplate = "<?xml version=\"1.0\" encoding=\"gb2312\"?><Strangers></Strangers>";
}

TContactModel::TContactModel(std::shared_ptr<TClientSettings> settings, TQuorvixClient* client)
    : fSettings(std::move(settings)), fClient(client)
{
}

TContactModel::~TContactModel() = default;

const QString& TContactModel::LoginedUserName() const { return fSettings->Folders().UserName(); }

void TContactModel::SetLoginedUserName(const QString& name) { fSettings->Folders().SetUserName(name); }

TContactCache TContactModel::Cache() const
{
    // A new cache object is built on each call, so it follows whatever folder the settings give at
    // that moment.
    return TContactCache(fSettings->Folders().GetUserInformationsFolder());
}

TContactModel::UserPtr TContactModel::NewUser(const QString& loginName) const
{
    return std::make_shared<TQuorvixUser>(loginName, fClient, fSettings);
}

TContactModel::UserPtr TContactModel::NewCachedUser(const QString& loginName) const
{
    UserPtr user = NewUser(loginName);
    QString error;
    try {
        // A damaged basic file still yields a record. The message is logged, and the record keeps
        // what did load.
        if (!Cache().LoadUserInformation(*user, &error))
            qWarning().noquote() << error;
    } catch (const ESettingsError& e) {
        qWarning().noquote() << e.Message();  // no user folder: the record keeps its defaults
    }
    return user;
}

TContactModel::UserPtr TContactModel::GetUser(const QString& loginName, bool addStranger)
{
    UserPtr result = Friends.Find(loginName);
    if (!result)
        result = Blacklist.Find(loginName);
    if (!result)
        result = Strangers.Find(loginName);
    if (!result) {
        // No record is made for a login no account can have: the frame that
        // named it is dropped (its handler's error is logged once).
        if (!IsPlausibleLogin(loginName))
            throw EQuorvixException(QStringLiteral("丢弃了登录名无效的记录：%1").arg(PrintableLogin(loginName)));
        if (addStranger) {
            result = NewCachedUser(loginName);
            Strangers.Add(loginName, result);
            try {
                // The new stranger is saved at once, so the file matches the list.
                SaveStrangers();
            } catch (const ESettingsError& e) {
                qWarning().noquote() << e.Message();  // the list stays right; the next change saves it
            }
        } else {
            result = OtherUsers.Find(loginName);
            if (!result) {
                result = NewCachedUser(loginName);
                OtherUsers.Add(loginName, result);
                // Delete(0) drops the oldest entry, so making the 1001st record pushes out the
                // first one.
                while (OtherUsers.Count() > MaxOtherUsers)
                    OtherUsers.Delete(0);
            }
        }
    }

    // A login stands in one list only: drop the lower duplicate.
    const bool inHigher = Friends.Contains(loginName) || Blacklist.Contains(loginName);
    if (inHigher && Strangers.Contains(loginName)) {
        const UserPtr stranger = Strangers.Remove(loginName);
        try {
            SaveStrangers();
        } catch (const ESettingsError& e) {
            qWarning().noquote() << e.Message();
        }
        ReportRemovedUser(stranger->LoginName);
    }
    // An OtherUsers entry for a login that also sits in one of the three lists is dropped, so the
    // login is held once.
    if (OtherUsers.Contains(loginName) && (inHigher || Strangers.Contains(loginName)))
        OtherUsers.Remove(loginName);
    return result;
}

bool TContactModel::RemoveStranger(const QString& loginName)
{
    if (!Strangers.Remove(loginName))
        return false;
    // Unlike in GetUser, a save failure here reaches the caller as ESettingsError, and the
    // stranger is already gone by then.
    SaveStrangers();
    return true;
}

void TContactModel::ReportRemovedUser(const QString& loginName)
{
    // The event fires before the cache files are deleted.
    if (OnRemovedUser)
        OnRemovedUser(loginName);
    try {
        Cache().DeleteUserFiles(loginName);
    } catch (const ESettingsError&) {
        // no user folder: there are no cache files to delete
    }
}

QString TContactModel::StrangersFile() const
{
    const QString folder = fSettings->Folders().GetUserFolder();
    return TUserFolders::ResolvePath(folder, TClientSettings::StrangersFileName);
}

void TContactModel::LoadStrangers()
{
    const QString fileName = StrangersFile();
    QDomDocument doc;
    QString error;
    // A missing file is not an error. doc stays empty, its root is null, and the loop below runs
    // zero times.
    if (QFile::exists(fileName) && !LoadXmlFile(fileName, doc, &error)) {
        // A damaged list is started afresh; the next save rewrites the file.
        qWarning().noquote() << QStringLiteral("陌生人列表文件已损坏，已忽略：%1（%2）").arg(fileName, error);
        return;
    }
    bool dropped = false;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString login = e.text().trimmed();
        // A friend or a blocked login is no stranger; a login no account can
        // have came from a damaged frame an older version kept.
        if (login.isEmpty() || Strangers.Contains(login) || Friends.Contains(login) || Blacklist.Contains(login) ||
            !AcceptLogin(login, "陌生人列表")) {
            dropped = true;
            continue;
        }
        // Each accepted login gets a cached record and fires OnUserInformationReady, one by one in
        // file order.
        const UserPtr user = NewCachedUser(login);
        Strangers.Add(login, user);
        if (OnUserInformationReady)
            OnUserInformationReady(user);
    }
    // The file is rewritten only when an entry was dropped, such as a duplicate or a login that is
    // now a friend.
    if (!dropped)
        return;
    try {
        SaveStrangers();  // the file says what the list holds
    } catch (const ESettingsError& e) {
        qWarning().noquote() << e.Message();
    }
}

void TContactModel::SaveStrangers() const
{
    const QString fileName = StrangersFile();
    QDomDocument doc;
    // An existing readable file keeps its root element. A missing, unreadable or rootless file is
    // replaced by the template.
    if (!QFile::exists(fileName) || !LoadXmlFile(fileName, doc) || doc.documentElement().isNull())
        LoadXmlBytes(QByteArray(StrangersTemplate), doc);
    QDomElement root = doc.documentElement();
    while (root.hasChildNodes())
        root.removeChild(root.firstChild());
    for (const auto& entry : Strangers) {
        // Strangers that are also friends or blocked are left out of the file, even while they
        // remain in the list.
        if (Friends.Contains(entry.Key) || Blacklist.Contains(entry.Key))
            continue;
        QDomElement member = doc.createElement(QStringLiteral("StrangerMember"));
        member.appendChild(doc.createTextNode(entry.Key));
        root.appendChild(member);
    }
    QString error;
    if (!SaveXmlFile(fileName, doc, &error))
        throw ESettingsError(QStringLiteral("无法保存陌生人列表 %1：%2").arg(fileName, error));
}

void TContactModel::ClearSession()
{
    LoginedUser.reset();
    Teams.Clear();
    Blacklist.Clear();
    Strangers.Clear();
    Friends.Clear();
    Groups.Clear();
    OtherUsers.Clear();
}
