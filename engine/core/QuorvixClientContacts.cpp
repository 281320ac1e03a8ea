// TQuorvixClient: the contacts after login — presence, names, capabilities,
// head images, remarks and extended profiles — and the search, friend
// requests, blacklist and friend groups.
#include "QuorvixClient.h"

#include "engine/crypto/Md5.h"
#include "engine/model/ContactModel.h"
#include "engine/model/PlausibleLogin.h"
#include "engine/model/SearchResultRecord.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/ClientSettings.h"
#include "engine/util/DownFile.h"
#include "platform/AnsiText.h"
#include "platform/TickCount.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

namespace {

// Each remark part is written with this marker after it, and it is stripped again on reading.
const QString kNone = QStringLiteral("NONE");
// This reason is sent back on its own to a blacklisted user who asks to be a friend.
const QString kBlockedReason = QStringLiteral("被阻止（您在对方的黑名单中）");

// This selects which of the three remark parts SendRemark replaces with the new value.
enum TRemarkField { rfRemark, rfTel, rfMobile };

// The three remark fields travel as one text, each part ending in "NONE".
QString RemarkText(const QString& remark, const QString& tel, const QString& mobile)
{
    // For example, ("Bob", "", "123") gives "BobNONE\nNONE\n123NONE", so an empty part still keeps
    // its line.
    return remark + kNone + QLatin1Char('\n') + tel + kNone + QLatin1Char('\n') + mobile + kNone;
}

// A missing second or third part leaves that field as it was.
void ApplyRemarkText(TQuorvixUser& user, const QString& text)
{
    // Parsing "BobNONE\nNONE\n123NONE" splits it into three parts and strips the markers, giving
    // "Bob", "" and "123".
    QStringList parts = text.split(QLatin1Char('\n'));
    for (QString& p : parts)
        p.remove(kNone);
    // The first part is always assigned, even when the text is empty.
    user.Remark = parts.value(0);
    if (parts.size() > 1)
        user.RemarkTel = parts[1];
    if (parts.size() > 2)
        user.RemarkMobile = parts[2];
}

// The profile fields of 0x2A, in wire order.
QString* ExProfileField(TQuorvixUser& u, int i)
{
    // Sex has a null slot because it is a number, not text. The handler parses it itself when it
    // finds null.
    QString* fields[] = {&u.TrueName, nullptr /* Sex */, &u.Company, &u.Branch, &u.Duty, &u.Calling, &u.Country,
                         &u.Province, &u.City, &u.Tel, &u.Mobile, &u.Email, &u.Post, &u.Address, &u.URL,
                         &u.RegisterDate, &u.LastLoginDate, &u.LoginIP, &u.OnlineTime, &u.MemberType,
                         &u.ValidateType, &u.Intro};
    // An index past the table also gives null. The handler's loop stops at kExProfileFields, which
    // equals the table size, so null there means only Sex.
    return i < int(std::size(fields)) ? fields[i] : nullptr;
}
constexpr int kExProfileFields = 22;

// The record of a login in any list, without creating one.
std::shared_ptr<TQuorvixUser> FindUserIn(const TContactModel& m, const QString& login)
{
    // Lists are searched in this order and the first match wins. Unlike GetUser, a missing login
    // gives null rather than a new record.
    for (const TKeyedList<TQuorvixUser>* list : {&m.Friends, &m.Blacklist, &m.Strangers, &m.OtherUsers})
        if (auto user = list->Find(login))
            return user;
    return nullptr;
}

}  // namespace

void TQuorvixClient::InstallContactHandlers()
{
    // Contact information.
    fDispatcher.SetHandler(QxCmd::UserInformation, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString name = b.ReadShortText();
        const QString watchword = b.ReadShortText();
        const QString remark = b.ReadShortText();
        const QString hash = b.ReadShortText();
        const uint8_t type = b.ReadByte();
        const bool camera = b.ReadFlag();
        const bool microphone = b.ReadFlag();
        // Every field is read before the check, so a rejected frame changes nothing. When
        // UserFromFrame yields no record, the handler returns.
        const auto user = UserFromFrame(*fModel, login, {name, watchword, remark, hash}, "用户资料");
        if (!user)
            return;
        user->DisplayName = name;
        user->Watchword = watchword;
        user->HeadImageFileType = type;
        user->HeadImageHashValue = hash;
        user->HasCamera = camera;
        user->HasMicrophone = microphone;
        ApplyRemarkText(*user, remark);
        // A head image is fetched only when no file for the current hash and type exists on disk.
        if (!QFile::exists(user->GetHeadImageFileName()))
            DownloadHeadImage(user->LoginName);
        DoUserInformationReady(user);
        SaveUserCache(*user);
    });
    fDispatcher.SetHandler(QxCmd::ContactStateChange, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const uint8_t state = b.ReadByte();
        // The leave text is on the wire only for state 2. Reading it for other states would
        // consume bytes that belong to nothing.
        const QString leave = state == 2 ? b.ReadShortText() : QString();
        const auto user = UserFromFrame(*fModel, login, {leave}, "联系人状态");
        // States above 3 are ignored, though the leave text has already been read.
        if (!user || state > 3)
            return;
        // A contact leaving state 0 triggers a full information request. For example, 0→1 asks for
        // it, while 1→2 does not.
        if (user->State == 0 && state != 0)
            SendUserInformationRequest(login, false);
        user->State = state;
        user->LeaveMessage = leave;
        // An empty display name is filled from the local cache while the server's information is
        // still on its way.
        if (user->DisplayName.isEmpty())
            NewCachedUserInto(*user);
        // The own record is matched by pointer or by login, ignoring case.
        if (user == Myself() || user->LoginName.compare(LoginName(), Qt::CaseInsensitive) == 0) {
            // The server confirms the own state: automatic when the supervision sent it.
            AutoStateActive = AutoStatePending;
            SetLoginState(state, leave);
        }
        DoUserInformationReady(user);
        if (state == 0) {
            // Its peer channel ends with the contact's session.
            user->PtoPBox.reset();
            // Remove returns true while an entry for the login remains, so the loop drops every
            // channel kept under it.
            while (PtoPBoxes.Remove(login)) {
            }
        }
    });
    fDispatcher.SetHandler(QxCmd::ContactDisplayName, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString name = b.ReadShortText();
        const QString watchword = b.ReadShortText();
        const auto user = UserFromFrame(*fModel, login, {name, watchword}, "联系人昵称");
        if (!user)
            return;
        user->DisplayName = name;
        user->Watchword = watchword;
        DoUserInformationReady(user);
        SaveUserCache(*user);
    });
    fDispatcher.SetHandler(QxCmd::ContactCapabilityFlags, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const bool camera = b.ReadFlag();
        const bool microphone = b.ReadFlag();
        const auto user = UserFromFrame(*fModel, login, {}, "联系人设备");
        if (!user)
            return;
        user->HasCamera = camera;
        user->HasMicrophone = microphone;
        if (!QFile::exists(user->GetHeadImageFileName()))
            DownloadHeadImage(user->LoginName);
        DoUserInformationReady(user);
    });
    fDispatcher.SetHandler(QxCmd::HeadImageChanged, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString hash = b.ReadShortText();
        const uint8_t type = b.ReadByte();
        const auto user = UserFromFrame(*fModel, login, {hash}, "联系人头像");
        if (!user)
            return;
        user->HeadImageFileType = type;
        user->HeadImageHashValue = hash;
        // UpdateHeadImage shows a file that already exists, or else starts its download.
        UpdateHeadImage(user);
        SaveUserCache(*user);
    });
    fDispatcher.SetHandler(QxCmd::ContactRemark, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString remark = b.ReadShortText();
        const auto user = UserFromFrame(*fModel, login, {remark}, "联系人备注");
        if (!user)
            return;
        ApplyRemarkText(*user, remark);
        DoUserInformationReady(user);
        SaveUserCache(*user);
    });
    fDispatcher.SetHandler(QxCmd::ExtendedInformation, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const uint32_t version = b.ReadCardinal();
        const uint8_t secret = b.ReadByte();
        const QString text = b.ReadTextToEnd();
        const auto user = UserFromFrame(*fModel, login, {text}, "详细资料");
        if (!user)
            return;
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The loaded flag makes RequestUserExInformation skip asking again until a version frame
        // clears it.
        user->ExInformationLoaded = true;
        user->Version = version;
        user->Secret = secret;
        // Lines past the 22 fields are ignored. A shorter text leaves the remaining fields as they
        // were.
        for (int i = 0; i < kExProfileFields && i < lines.size(); ++i) {
            if (QString* field = ExProfileField(*user, i)) {
                *field = lines[i];
                continue;
            }
            bool ok = false;
            const uint sex = lines[i].toUInt(&ok);
            // A sex that is not a number, or is above 255, becomes 2. For example, "1" gives 1,
            // while "x" and "300" give 2.
            user->Sex = ok && sex <= 255 ? uint8_t(sex) : 2;
        }
        DoUserExInformationReady(user);
        // A failed cache write is only logged, and the record in memory keeps the new values.
        try {
            fModel->Cache().SaveUserExInformation(*user);
        } catch (const std::exception& e) {
            qWarning().noquote() << ExceptionMessage(e);
        }
    });
    fDispatcher.SetHandler(QxCmd::ExtendedInformationVersion, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const uint32_t version = b.ReadCardinal();
        const auto user = UserFromFrame(*fModel, login, {}, "详细资料版本");
        if (!user)
            return;
        // The flag must be cleared before the request, because RequestUserExInformation returns
        // early while it is set.
        if (version != user->Version) {
            user->ExInformationLoaded = false;
            RequestUserExInformation(login);
        }
    });

    // Search, friend requests, blacklist and groups.
    fDispatcher.SetHandler(QxCmd::UserSearchResult, [this](TPacketReader& b) {
        const int records = b.ReadInteger();
        const int pages = b.ReadInteger();
        const int page = b.ReadInteger();
        // The records are newline-terminated, so the split leaves one empty last element.
        QStringList lines = b.ReadTextToEnd().split(QLatin1Char('\n'));
        if (!lines.isEmpty())
            lines.removeLast();  // the empty line after the final "\n"
        std::vector<TSearchResultRecord> hits;
        for (qsizetype i = 0; i + 5 <= lines.size(); i += 5) {
            TSearchResultRecord r;
            r.LoginName = lines[i];
            bool ok = false;
            const uint sex = lines[i + 1].toUInt(&ok);
            r.Sex = ok && sex <= 255 ? uint8_t(sex) : 2;
            r.DisplayName = lines[i + 2];
            r.Watchword = lines[i + 3];
            // A state that is not a number reads as 0, since toUInt returns 0 on failure.
            r.State = uint8_t(lines[i + 4].toUInt());
            if (AcceptRecord(r.LoginName, {r.DisplayName, r.Watchword}, "查找结果"))
                hits.push_back(r);
        }
        // Rejected records are left out of hits, but the server's record and page counts are
        // passed on unchanged.
        DoSearchResult(records, pages, page, hits);
    });
    fDispatcher.SetHandler(QxCmd::AddFriendRequestIn, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString message = b.ReadShortText();
        if (!AcceptRecord(login, {message}, "好友请求"))
            return;
        // A blacklisted requester gets an automatic refusal with group "0" and the blocked reason.
        // It is neither remembered nor shown to the user.
        if (fModel->Blacklist.Contains(login)) {
            TPacketWriter w(QxCmd::AddFriendResponse, 64);
            w.WriteShortText(login, "login").WriteShortText(QStringLiteral("0"), "group");
            w.WriteFlag(false, "accepted").WriteShortText(kBlockedReason, "reason");
            SendFrame(w);
            return;
        }
        // The requester is remembered so that a later AddFriend to this login can set the reply
        // flag.
        RememberRequester(login);
        DoAddFriendRequest(login, message);
    });
    fDispatcher.SetHandler(QxCmd::AddFriendResponse, [this](TPacketReader& b) {
        const QString login = b.ReadShortText().trimmed();
        const bool accepted = b.ReadFlag();
        const QString message = b.ReadShortText();
        if (!AcceptRecord(login, {message}, "好友请求结果"))
            return;
        // The friend is added only on acceptance when not already in Friends. The login is then
        // taken out of every other list.
        if (accepted && !fModel->Friends.Contains(login)) {
            auto user = fModel->NewUser(login);
            user->State = 0;
            fModel->Friends.Add(login, user);
            // A login that was blacklisted locally is also removed from the server's blacklist.
            if (fModel->Blacklist.Remove(login)) {
                TPacketWriter w(QxCmd::RemoveFromBlacklist, 32);
                w.WriteShortText(login, "login");
                SendFrame(w);
                DoRemovedUser(login);
            }
            // The strangers list is saved right after the change. A save failure is only logged.
            if (fModel->Strangers.Remove(login)) {
                try {
                    fModel->SaveStrangers();
                } catch (const std::exception& e) {
                    qWarning().noquote() << ExceptionMessage(e);
                }
                DoRemovedUser(login);
            }
            fModel->OtherUsers.Remove(login);
            SendUserInformationRequest(login, true);
        }
        // The response is reported whether it was accepted or refused.
        DoAddFriendResponse(login, message, accepted);
    });
    fDispatcher.SetHandler(QxCmd::ContactRemoved, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        fModel->Friends.Remove(login);
        DoRemovedUser(login);
    });
    fDispatcher.SetHandler(QxCmd::Blacklist, [this](TPacketReader& b) {
        // The list arrives in pages. Total is the full count, index is the page number, and the
        // second word is skipped.
        const int total = b.ReadSmallInt();
        const int index = b.ReadWord();
        b.ReadWord();
        const QStringList lines = b.ReadTextToEnd().split(QLatin1Char('\n'));
        // Page 0 starts a fresh list, and later pages append to it.
        if (index == 0)
            fModel->Blacklist.Clear();
        for (const QString& line : lines) {
            const QString login = line.trimmed();
            if (login.isEmpty() || !AcceptLogin(login, "黑名单"))
                continue;
            fModel->Blacklist.Add(login, fModel->NewUser(login));
            if (fModel->Strangers.Remove(login)) {
                try {
                    fModel->SaveStrangers();
                } catch (const std::exception& e) {
                    qWarning().noquote() << ExceptionMessage(e);
                }
                DoRemovedUser(login);
            }
        }
        // Completion is detected by the count reaching total. Until then, cached details are not
        // loaded and nothing is reported.
        if (fModel->Blacklist.Count() == total) {
            for (const auto& entry : fModel->Blacklist)
                NewCachedUserInto(*entry.Object);
            DoGettedBlacklists();
        }
    });
    fDispatcher.SetHandler(QxCmd::AddedToBlacklist, [this](TPacketReader& b) {
        const QString login = b.ReadShortText().trimmed();
        // A login already blacklisted, or one rejected by the check, leaves everything as it was.
        if (fModel->Blacklist.Contains(login) || !AcceptLogin(login, "加入黑名单"))
            return;
        auto user = fModel->NewUser(login);
        user->State = 0;
        fModel->Blacklist.Add(login, user);
        NewCachedUserInto(*user);
        // The login moves out of Friends, Strangers and OtherUsers, so it sits in the blacklist
        // alone.
        if (fModel->Friends.Remove(login))
            DoRemovedUser(login);
        if (fModel->Strangers.Remove(login)) {
            try {
                fModel->SaveStrangers();
            } catch (const std::exception& e) {
                qWarning().noquote() << ExceptionMessage(e);
            }
            DoRemovedUser(login);
        }
        fModel->OtherUsers.Remove(login);
        DoAddedBlacklists(login);
        DoUserInformationReady(user);
    });
    fDispatcher.SetHandler(QxCmd::RemovedFromBlacklist, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        fModel->Blacklist.Remove(login);
        DoRemovedUser(login);
        DoUserInformationReady(GetUser(login, false));
    });
    fDispatcher.SetHandler(QxCmd::AddFriendDone, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        // The record is filled before the check so the whole frame is consumed. A rejected record
        // is never added to Friends.
        auto user = fModel->NewUser(login);
        user->DisplayName = b.ReadShortText();
        user->Watchword = b.ReadShortText();
        const QString remark = b.ReadShortText();
        user->HeadImageHashValue = b.ReadShortText();
        user->HeadImageFileType = b.ReadByte();
        user->HasCamera = b.ReadFlag();
        user->HasMicrophone = b.ReadFlag();
        user->GroupID = b.ReadShortText();
        if (!AcceptRecord(login, {user->DisplayName, user->Watchword, remark, user->HeadImageHashValue, user->GroupID},
                          "添加好友"))
            return;
        ApplyRemarkText(*user, remark);
        user->State = 0;
        fModel->Friends.Add(login, user);
        fModel->GetUser(login, false);  // drops a stranger or other-users duplicate
        if (!QFile::exists(user->GetHeadImageFileName()))
            DownloadHeadImage(login);
        DoAddFriendOK(user);
    });
    fDispatcher.SetHandler(QxCmd::DeleteFriendDone, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString group = b.ReadShortText();
        fModel->Friends.Remove(login);
        DoDelFriendOK(group, login);
    });
    fDispatcher.SetHandler(QxCmd::MoveFriendDone, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString oldGroup = b.ReadShortText();
        const QString newGroup = b.ReadShortText();
        if (const auto user = fModel->Friends.Find(login))
            user->GroupID = newGroup;
        DoMoveFriendOK(oldGroup, newGroup, login);
    });
    // One lambda serves both the add and rename frames, adding the group under its id.
    auto groupNamed = [this](TPacketReader& b, bool added) {
        const QString name = b.ReadShortText();
        const QString id = b.ReadShortText();
        auto group = std::make_shared<TGroup>();
        group->ID = id;
        group->Name = name;
        fModel->Groups.Add(id, group);
        if (added)
            DoAddGroupOK(id, name);
        else
            DoChangeGroupOK(id, name);
    };
    fDispatcher.SetHandler(QxCmd::AddGroupDone, [groupNamed](TPacketReader& b) { groupNamed(b, true); });
    fDispatcher.SetHandler(QxCmd::RenameGroupDone, [groupNamed](TPacketReader& b) { groupNamed(b, false); });
    fDispatcher.SetHandler(QxCmd::DeleteGroupDone, [this](TPacketReader& b) {
        const QString id = b.ReadShortText();
        fModel->Groups.Remove(id);
        DoDelGroupOK(id);
    });
}

// ---- Contact information ----

void TQuorvixClient::SaveUserCache(const TQuorvixUser& user)
{
    // A failed cache write is only logged, so the handler that called this still completes.
    try {
        fModel->Cache().SaveUserInformation(user);
    } catch (const std::exception& e) {
        qWarning().noquote() << ExceptionMessage(e);  // the record is right; the next change saves it
    }
}

// A load failure, whether reported through the error text or an exception, is only logged. The
// record keeps what it had.
void TQuorvixClient::NewCachedUserInto(TQuorvixUser& user)
{
    QString error;
    try {
        if (!fModel->Cache().LoadUserInformation(user, &error))
            qWarning().noquote() << error;
    } catch (const std::exception& e) {
        qWarning().noquote() << ExceptionMessage(e);
    }
}

void TQuorvixClient::SendRemark(const std::shared_ptr<TQuorvixUser>& user, int field, const QString& value)
{
    // All three parts are always sent. Changing the phone sends the stored remark and mobile along
    // with the new value, for example ("Bob", new, "123").
    const QString text = RemarkText(field == rfRemark ? value : user->Remark, field == rfTel ? value : user->RemarkTel,
                                    field == rfMobile ? value : user->RemarkMobile);
    // The record is not changed here; only an incoming ContactRemark frame updates it.
    TPacketWriter w(QxCmd::ContactRemark, 64);
    w.WriteShortText(user->LoginName, "login").WriteShortText(text, "remark");
    SendFrame(w);
}

void TQuorvixClient::ModifyRemark(const QString& ALoginName, const QString& ARemark)
{
    CheckLoggedIn();
    // A login found in no list sends nothing and raises no error.
    if (const auto user = FindUserIn(*fModel, ALoginName))
        SendRemark(user, rfRemark, ARemark);
}

void TQuorvixClient::ModifyRemarkTel(const QString& ALoginName, const QString& ARemarkTel)
{
    CheckLoggedIn();
    if (const auto user = FindUserIn(*fModel, ALoginName))
        SendRemark(user, rfTel, ARemarkTel);
}

void TQuorvixClient::ModifyRemarkMobile(const QString& ALoginName, const QString& ARemarkMobile)
{
    CheckLoggedIn();
    if (const auto user = FindUserIn(*fModel, ALoginName))
        SendRemark(user, rfMobile, ARemarkMobile);
}

void TQuorvixClient::RequestUserExInformation(const QString& ALoginName)
{
    CheckLoggedIn();
    const auto user = GetUser(ALoginName, false);
    // Details already loaded are not asked for again. Otherwise the known version goes with the
    // request.
    if (user->ExInformationLoaded)
        return;
    TPacketWriter w(QxCmd::ExtendedInformationRequest, 32);
    w.WriteShortText(ALoginName.trimmed(), "login").WriteCardinal(user->Version, "version");
    SendFrame(w);
}

void TQuorvixClient::ModifyMyExInformation(const QString& ATrueName, const QString& ACompany, const QString& ABranch,
                                           const QString& ADuty, const QString& ACalling, const QString& ACountry,
                                           const QString& AProvince, const QString& ACity, const QString& ATel,
                                           const QString& AMobile, const QString& AEmail, const QString& APost,
                                           const QString& AAddress, const QString& AURL, const QString& AIntro,
                                           uint8_t ASex, uint8_t ASecret, const QString& AValidateType)
{
    CheckLoggedIn();
    // Without the own record there is nothing to compare with: the friend
    // list of this session has not arrived.
    const auto me = Myself();
    // Without the own record there is nothing to compare, so the call throws instead of sending.
    if (!me)
        throw EQuorvixException(QStringLiteral("必须先登录"));
    // These are 17 values in wire order. Sex travels as its decimal text.
    const QStringList values{ATrueName, QString::number(ASex), ACompany, ABranch, ADuty, ACalling, ACountry,
                             AProvince, ACity, ATel, AMobile, AEmail, APost, AAddress, AURL, AValidateType, AIntro};
    const QStringList current{me->TrueName, QString::number(me->Sex), me->Company, me->Branch, me->Duty,
                              me->Calling, me->Country, me->Province, me->City, me->Tel, me->Mobile, me->Email,
                              me->Post, me->Address, me->URL, me->ValidateType, me->Intro};
    // An unchanged profile with the same secret sends no frame.
    if (values == current && ASecret == me->Secret)
        return;
    TPacketWriter w(QxCmd::OwnExtendedInformation, 256);
    // The current tick count serves as the new profile version.
    w.WriteCardinal(TickCount(), "version").WriteByte(ASecret, "secret");
    // The lines are joined with a final newline, so the last value is terminated like the others.
    w.WriteTextToEnd(values.join(QLatin1Char('\n')) + QLatin1Char('\n'), "profile");
    SendFrame(w);
}

void TQuorvixClient::ModifyNameAndWatchword(const QString& ADisplayName, const QString& AWatchword)
{
    CheckLoggedIn();
    TPacketWriter w(QxCmd::OwnDisplayNameAndWatchword, 64);
    w.WriteShortText(ADisplayName.trimmed(), "DisplayName").WriteShortText(AWatchword.trimmed(), "Watchword");
    SendFrame(w);
}

void TQuorvixClient::ClearHeadImage()
{
    CheckLoggedIn();
    SendFrame(TPacketWriter(QxCmd::OwnHeadImageCleared));
}

// ---- Head images ----

void TQuorvixClient::UpdateHeadImage(const std::shared_ptr<TQuorvixUser>& user)
{
    if (QFile::exists(user->GetHeadImageFileName()))
        DoHeadImageReady(user);
    else
        DownloadHeadImage(user->LoginName);
}

void TQuorvixClient::DownloadHeadImage(const QString& ALoginName)
{
    const auto user = FindUserIn(*fModel, ALoginName);
    // A contact with no record or no hash has no picture to fetch.
    if (!user || user->HeadImageHashValue.isEmpty())
        return;  // no picture to fetch
    const QString fileName = user->GetHeadImageFileName();
    if (fileName.isEmpty() || QFile::exists(fileName) || HeadImageServerURL.isEmpty())
        return;
    // One fetch per picture: a file that fails its digest check is not asked
    // for again until the contact's hash changes.
    const QString key = user->LoginName.toCaseFolded();
    // The key is the case-folded login, and the hash is compared ignoring case. After "AB12" is
    // fetched once, "ab12" is skipped while "CD34" is fetched.
    if (fHeadImageFetched.value(key).compare(user->HeadImageHashValue, Qt::CaseInsensitive) == 0)
        return;
    fHeadImageFetched.insert(key, user->HeadImageHashValue);
    // One downloader is created on first use, with this client as its parent. Every fetch shares
    // it and its completion callback.
    if (!fHeadImageDownloader) {
        fHeadImageDownloader = new TDownFile(this);
        fHeadImageDownloader->SetOnComplete(
            [this](QObject*, const QString& src, const QString& dest, bool ok, const QString& error) {
                HeadImageDownloaded(src, dest, ok, error);
            });
    }
    // The URL is the server base, then the contact's cache key, then the local file's name.
    const QString url = HeadImageServerURL + QLatin1Char('/') + TContactCache::ContactKey(user->LoginName) +
                        QLatin1Char('/') + QFileInfo(fileName).fileName();
    ++fHeadImageDownloadsStarted;
    fHeadImageDownloader->DownloadFile(url, fileName);
}

void TQuorvixClient::HeadImageDownloaded(const QString&, const QString& dest, bool ok, const QString& error)
{
    // A failed download is only logged. The hash stays marked, so it is not fetched again.
    if (!ok) {
        qWarning().noquote() << error;
        return;
    }
    // Each list is copied to a snapshot first, so handlers that change a list cannot upset the
    // loop. Every user whose file name matches dest, ignoring case, is notified.
    for (const TKeyedList<TQuorvixUser>* list :
         {&fModel->Friends, &fModel->Strangers, &fModel->Blacklist, &fModel->OtherUsers}) {
        const std::vector<std::shared_ptr<TQuorvixUser>> users = [list] {
            std::vector<std::shared_ptr<TQuorvixUser>> v;
            for (const auto& e : *list)
                v.push_back(e.Object);
            return v;
        }();
        for (const auto& user : users)
            if (user->GetHeadImageFileName().compare(dest, Qt::CaseInsensitive) == 0)
                DoHeadImageReady(user);
    }
}

void TQuorvixClient::TeamFaceDownloaded(const QString&, const QString& dest, bool ok, const QString& error)
{
    // A failed download left the file as it was: there is nothing new to show.
    if (!ok) {
        qWarning().noquote() << error;
        return;
    }
    DoDownloadTeamFace(dest);
}

// ---- Search, friend requests, blacklist and groups ----

void TQuorvixClient::RememberRequester(const QString& ALoginName)
{
    // Anyone can send requests: keep the latest few, not every one ever sent.
    fModel->AddFriendRequesters.Add(ALoginName, nullptr);
    // The oldest entries are dropped from the front until the count is within
    // MaxAddFriendRequesters.
    while (fModel->AddFriendRequesters.Count() > MaxAddFriendRequesters)
        fModel->AddFriendRequesters.Delete(0);
}

void TQuorvixClient::SearchUsers(uint8_t AType, const QString& AKey, uint8_t AMatchMode, int32_t APageIndex,
                                 uint8_t ASex)
{
    CheckLoggedIn();
    TPacketWriter w(QxCmd::UserSearch, 64);
    // The wire order is type, keyword, page, match and sex, which differs from the parameter
    // order.
    w.WriteByte(AType, "type").WriteShortText(AKey, "keyword").WriteInteger(APageIndex, "page");
    w.WriteByte(AMatchMode, "match").WriteByte(ASex, "sex");
    SendFrame(w);
}

void TQuorvixClient::AddFriend(const QString& AGroupID, const QString& ALoginName, const QString& ATag, bool AFlag)
{
    CheckLoggedIn();
    const QString login = ALoginName.trimmed();
    // Adding oneself or an existing friend throws before anything is sent.
    if (login.compare(LoginName(), Qt::CaseInsensitive) == 0)
        throw EQuorvixException(QStringLiteral("不支持添加自己"));
    if (fModel->Friends.Contains(login))
        throw EQuorvixException(QStringLiteral("%1 已在列表中").arg(login));
    TPacketWriter w(QxCmd::AddFriendRequest, 64);
    w.WriteShortText(login, "login").WriteShortText(AGroupID, "group").WriteShortText(ATag, "message");
    // The reply flag is set only when the caller asks for it and the login is among the remembered
    // requesters.
    w.WriteFlag(AFlag && fModel->AddFriendRequesters.Contains(login), "reply");
    SendFrame(w);
}

void TQuorvixClient::ResponseAddFriend(const QString& AGroupID, const QString& ALoginName, const QString& AReason,
                                       bool AAccepted)
{
    CheckLoggedIn();
    TPacketWriter w(QxCmd::AddFriendResponse, 64);
    w.WriteShortText(ALoginName.trimmed(), "login").WriteShortText(AGroupID, "group");
    w.WriteFlag(AAccepted, "accepted").WriteShortText(AReason, "reason");
    SendFrame(w);
}

void TQuorvixClient::AddToBlacklist(const QString& ALoginName)
{
    CheckLoggedIn();
    const QString login = ALoginName.trimmed();
    // The 30 ms pause blocks the calling thread, and it happens only when the login is a friend.
    if (fModel->Friends.Contains(login))
        QThread::msleep(30);  // the server takes the friend's removal first
    TPacketWriter w(QxCmd::AddToBlacklist, 32);
    w.WriteShortText(login, "login");
    SendFrame(w);
}

void TQuorvixClient::RemoveFromBlacklist(const QString& ALoginName)
{
    CheckLoggedIn();
    const QString login = ALoginName.trimmed();
    // The login leaves the local blacklist at once, before the server's RemovedFromBlacklist frame
    // removes it again and notifies.
    fModel->Blacklist.Remove(login);
    TPacketWriter w(QxCmd::RemoveFromBlacklist, 32);
    w.WriteShortText(login, "login");
    SendFrame(w);
}

void TQuorvixClient::DeleteFriend(const QString& AGroupID, const QString& ALoginName)
{
    // The friend list is not changed here. Only the DeleteFriendDone handler removes the entry.
    TPacketWriter w(QxCmd::DeleteFriend, 32);
    w.WriteShortText(ALoginName, "login").WriteShortText(AGroupID, "group");
    SendFrame(w);
}

void TQuorvixClient::MoveFriend(const QString& AOldGroupID, const QString& ANewGroupID, const QString& ALoginName)
{
    // The group is changed only by the MoveFriendDone handler, and only for a login in Friends.
    TPacketWriter w(QxCmd::MoveFriendToAnotherGroup, 32);
    w.WriteShortText(ALoginName, "login").WriteShortText(AOldGroupID, "old").WriteShortText(ANewGroupID, "new");
    SendFrame(w);
}

void TQuorvixClient::AddGroup(const QString& AGroupName)
{
    // The group's id comes back in AddGroupDone, which is where the group is added to the model.
    TPacketWriter w(QxCmd::AddGroup, 32);
    w.WriteShortText(AGroupName, "name");
    SendFrame(w);
}

void TQuorvixClient::DeleteGroup(const QString& AGroupID)
{
    TPacketWriter w(QxCmd::DeleteGroup, 16);
    w.WriteShortText(AGroupID, "group");
    SendFrame(w);
}

void TQuorvixClient::RenameGroup(const QString& AGroupID, const QString& AGroupName)
{
    TPacketWriter w(QxCmd::RenameGroup, 32);
    w.WriteShortText(AGroupID, "group").WriteShortText(AGroupName, "name");
    SendFrame(w);
}

void TQuorvixClient::FinishLeaveFile(int32_t AID)
{
    TPacketWriter w(QxCmd::OfflineFileFinished, 4);
    w.WriteInteger(AID, "id");
    SendFrame(w);
}
