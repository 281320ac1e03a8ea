#pragma once
// The room settings dialog: name, notice, the two chat bans, the most
// members, the open state with its password, the note and the speaking
// minutes of the room window's room, sent to the server on "确定". Flags the
// room record does not carry load as allowed and open, numbers it does not
// carry load empty (sent as 0: unchanged).
#include "chat/rooms/RoomHost.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TMeetingRoomsForm;
class TQuorvixButton;
class TRoom;

class TRoomSettingForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TRoomSettingForm(IRoomHost* host, TMeetingRoomsForm* owner);

    void LoadRoom(const std::shared_ptr<TRoom>& room);
    void btOKClick();

    QLineEdit* txtName = nullptr;
    QPlainTextEdit* txtAffice = nullptr;
    QCheckBox* cbNoPublicTalk = nullptr;
    QCheckBox* cbNoPrivateTalk = nullptr;
    QLineEdit* txtMaxMemberCount = nullptr;
    QComboBox* cbOpenState = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPlainTextEdit* txtNote = nullptr;
    QLineEdit* txtTaxisMinute = nullptr;
    TQuorvixButton* btOK = nullptr;
    TQuorvixButton* btCancel = nullptr;

private:
    void OpenStateChanged();
    IRoomHost* fHost;
    TMeetingRoomsForm* fOwner;
    std::shared_ptr<TRoom> fRoom;
};
