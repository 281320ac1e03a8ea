// The chat window's start-room command: the user's own room is opened and the
// chosen contacts are invited into it.
#include "chat/talking/TalkingForm.h"

#include "chat/talking/TalkingTiming.h"
#include "engine/core/QuorvixClient.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// A room holds its owner and at most this many others.
constexpr int kRoomMembers = 6;

}  // namespace

void TTalkingForm::StartRoom()
{
    // A one-to-one window starts the room with its contact already ticked.
    const QStringList checked = fTeamMode ? QStringList() : QStringList{fPeerLogin};
    QPointer<TTalkingForm> self(this);
    fHost->ChooseUsersChecked(this, checked, [self](const QStringList& chosen) {
        if (self && !chosen.isEmpty())
            self->StartRoomWith(chosen);
    });
}

void TTalkingForm::StartRoomWith(const QStringList& chosen)
{
    TQuorvixClient* c = fHost->Client();
    if (!c || chosen.isEmpty())
        return;
    if (chosen.size() > kRoomMembers - 1) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("群的成员人数不允许超过 %1 人！").arg(kRoomMembers));
        return;
    }
    const QString own = c->LoginName();
    try {
        c->ComeInRoom(own, QString());
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("语音聊天室未能打开：与服务器的连接已断开，请重新登录后再试。"));
        return;
    }
    // The server must know the room before it relays invitations into it. The
    // engine, not the window, carries the wait: closing the window right after
    // still lets the invitations go; a logout or another login drops them.
    QTimer::singleShot(TalkingTiming().RoomInviteDelay, c, [c, own, chosen] {
        if (!c->LoggedIn() || c->LoginName() != own)
            return;
        try {
            for (const QString& login : chosen)
                if (login.compare(own, Qt::CaseInsensitive) != 0)
                    c->RoomInvite(own, login);
        } catch (const std::exception&) {
            // The connection went in the wait: the room went with it.
        }
    });
}
