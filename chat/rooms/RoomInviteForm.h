#pragma once
// The invitation into a room: a small window at the bottom-right corner of
// the work area that stays on top without taking the focus; the user joins
// (with the room's password when it is locked) or declines.
#include "chat/dialogs/MyInputBox.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QPointer>
#include <functional>

class QLabel;
class TMyInputBoxForm;
class TQuorvixButton;
class TQuorvixClient;

class TRoomInviteForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    explicit TRoomInviteForm(TQuorvixClient* client);

    // Shows the invitation; accepting is possible only while no room window is open.
    void SetInvitation(const QString& roomCode, bool hasPassword, const QString& inviter, bool roomWindowOpen);
    void AcceptClick();
    void RejectClick();

    const QString& RoomCode() const { return fRoomCode; }
    const QString& Inviter() const { return fInviter; }
    bool HasPassword() const { return fHasPassword; }
    // The password box while it is open.
    TMyInputBoxForm* PasswordBox() const { return fPasswordBox; }

    QLabel* lblHint = nullptr;
    TQuorvixButton* btAccept = nullptr;
    TQuorvixButton* btReject = nullptr;

private:
    void PlaceAtCorner();
    TQuorvixClient* fClient;
    QString fRoomCode, fInviter;
    bool fHasPassword = false;
    QPointer<TMyInputBoxForm> fPasswordBox;
};
