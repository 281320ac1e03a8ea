#pragma once
// What the message manager needs of the main window besides the notice host:
// the history store, the settings that shape its tree and preview, the face
// list for pictures, and the system-message windows.
#include "chat/notices/NoticeHost.h"
#include "chat/notices/SystemMessageForm.h"
#include "chat/display/Face.h"

class TFacesConfig;
class TQuorvixDBHistory;

class IManagerHost : public INoticeHost {
public:
    // The open history store of the logged-in user, null when none.
    virtual TQuorvixDBHistory* History() = 0;
    // The face list (system and custom faces); may be null.
    virtual TFacesConfig* FacesConfig() = 0;
    // The lists the chat windows draw from (faces and the pictures put into
    // inputs); null: the manager builds them from FacesConfig().
    virtual const TFaceLists* ChatFaces() { return nullptr; }
    // SafeConfig.XML AllowURL: addresses in messages become links.
    virtual bool AllowURL() { return true; }
    // Friends shown in their user-defined groups.
    virtual bool ShowGroup() { return true; }
    // The folder of friends while groups are hidden.
    virtual QString FriendsCaption() { return QStringLiteral("我的好友"); }
    virtual QString StrangersCaption() { return QStringLiteral("陌生人"); }
    virtual QString BlacklistCaption() { return QStringLiteral("黑名单"); }
    virtual QString TeamsCaption() { return QStringLiteral("我的群"); }
    virtual QString SystemMessagesCaption() { return QStringLiteral("系统消息"); }
    // Reopens a stored system message (or raises its open window).
    virtual void ShowSystemMessage(const TSystemMessageData& data) { ::ShowSystemMessage(this, data); }
    // The manager went away (the main window clears its variable).
    virtual void MessagesManagerClosed() {}
};
