#pragma once
// The room window: one room of the server with its member list, six speaker
// slots (video, level meter, voice), the microphone queue with its countdown
// and keep-alive, and the room chat. The unit of MeetingRooms.h creates it on
// a room record and forwards the engine's room events to it.
#include "chat/ChatWindows.h"
#include "chat/dialogs/MyInputBox.h"
#include "chat/rooms/RoomHost.h"
#include "chat/recording/VideoRecForm.h"
#include "chat/rooms/RoomQueue.h"
#include "chat/rooms/RoomSettingForm.h"
#include "engine/model/Room.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <array>
#include <memory>

class QBoxLayout;
class QLabel;
class QMenu;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class TChatDisplay;
class TQuorvixButton;
class TQuorvixContacterListView;
class TQuorvixMasterVolumeControl;
class TQuorvixMicrophoneVolumeControl;
class TQuorvixPeakControl;
class TQuorvixRichEdit;
class TQuorvixRoomMessage;
class TQuorvixUser;
class TRoomAudioTransmitter;
class TRoomRecorder;
class TRoomSettingForm;
class TVideoRecForm;
struct TFontRec;

class TMeetingRoomsForm : public TQuorvixSkinForm, public TMeetingRoomsWindow {
    Q_OBJECT
public:
    // recorder: the recording that outlives the window (may be null: no record button).
    TMeetingRoomsForm(IRoomHost* host, TRoomRecorder* recorder);
    ~TMeetingRoomsForm() override;

    IRoomHost* Host() const { return fHost; }
    const std::shared_ptr<TRoom>& Room() const { return fRoom; }

    // Room record and members.
    void EnterRoom(const std::shared_ptr<TRoom>& room);
    void MemberComeIn(const QString& login, bool manager);
    void MemberComeOut(const QString& login, bool manager);
    void UserInformationReady(const TQuorvixUser& user);
    void RemoveKickedMember(const QString& login);
    void LeaveRoom() override;

    // Room chat.
    void ReceivedRoomMessage(const TQuorvixRoomMessage& message);
    void SendedRoomMessage(const TQuorvixRoomMessage& message);
    void SendRoomMessageFailed(const TQuorvixRoomMessage& message);
    void RoomReject(const QString& login);
    void InsertFace(int faceIndex);
    void btSendClick();
    int GetInputLength() const;
    void ChooseFont();

    // Microphone queue.
    void CanRoomTaxis(const QString& login);
    void CanRoomTransfer(const QString& login, int minutes, int slot, const QString& address, int port);
    void DropTaxis(const QString& login);
    void RoomErrorCode(int code);
    void btnTaxisClick();
    // One second of the countdown (the timer's tick).
    void CountdownTick();
    bool TaxisRequested() const { return fTaxisRequested; }
    const TRoomQueue& Queue() const { return fQueue; }
    bool KeepAliveRunning() const { return fRoomCheck.isActive(); }
    bool HasOwnAudioTransmitter() const { return bool(fOwnAudio); }

    // Slots (1..6).
    void SetVideoDisplay(int slot, bool on);
    void SetAudioDisplay(int slot, bool on);
    bool VideoShown(int slot) const { return fVideoShown.at(std::size_t(slot - 1)); }
    bool AudioOn(int slot) const { return fAudioOn.at(std::size_t(slot - 1)); }
    QString SlotName(int slot) const;
    int SlotLevel(int slot) const;
    QWidget* SlotMeter(int slot) const;
    QImage SlotPicture(int slot) const;
    void RoomCapturedVideoImage(const QString& login, const QImage& bitmap);
    void RoomReceivedVideoImage(const QString& login, const QImage& bitmap);
    void RoomCalculatedVolume(const QString& login, int level);

    // Commands of the window.
    void InviteClick();
    void InviteUsers(const QStringList& chosen);
    // "按帐号邀请": asks for a login and invites it into the room.
    void InviteByName();
    TMyInputBoxForm* InviteBox() const { return fInviteBox; }
    void RemoveSelectedMember();
    void RemoveMember(const QString& login);
    void OpenTalkingWith(const QString& login);
    // The settings operation: only with full rights.
    void ShowSettings();
    TRoomSettingForm* SettingWindow() const { return fSettingWindow; }
    // The record button: stop a running recording, or ask for a new one.
    void btnRecClick();
    TVideoRecForm* VideoRecWindow() const { return fVideoRecWindow; }
    // Settings last sent from this window; applied to later room records that carry none.
    void RememberSentSettings(const TRoom& room);

    // Widgets the tests and the unit reach.
    TChatDisplay* Display() const { return fDisplay; }
    TQuorvixRichEdit* RichEdInputer() const { return fInput; }
    QToolButton* spbFace() const { return fFaceButton; }
    TQuorvixContacterListView* LVMemberList() const { return fMembers; }
    QTreeWidget* LVTaxis() const { return fTaxisView; }
    QToolButton* btnTaxis() const { return fTaxisButton; }
    TQuorvixMasterVolumeControl* SpeakerVolume() const { return fSpeakerVolume; }
    TQuorvixMicrophoneVolumeControl* MicVolume() const { return fMicVolume; }
    TQuorvixMicrophoneVolumeControl* MixVolume() const { return fMixVolume; }
    QRadioButton* rbMicrophone() const { return fMicRadio; }
    QRadioButton* rbMix() const { return fMixRadio; }
    QToolButton* btnInvite() const { return fInviteButton; }
    QToolButton* btnInviteByName() const { return fInviteByNameButton; }
    QToolButton* btnSettings() const { return fSettingsButton; }
    QToolButton* btnRec() const { return fRecButton; }
    QToolButton* btnSoundSetting() const { return fSoundSettingButton; }
    QToolButton* btnExit() const { return fExitButton; }
    QToolButton* btnRoom() const { return fRoomButton; }
    QToolButton* btnWBorad() const { return fWhiteBoardButton; }
    QLabel* imgSplit() const { return fSplitPicture; }
    QWidget* pnlAudioPanel() const { return fRightPanel; }
    // The room panel (chat and members) and the white board; one shows at a time.
    QWidget* pnlRoom() const { return fRoomPanel; }
    QWidget* pnlWhiteBoard() const { return fWhiteBoard; }
    TQuorvixButton* btSend() const { return fSend; }
    QToolButton* VideoButton(int slot) const { return fSlots.at(std::size_t(slot - 1)).VideoButton; }
    QToolButton* AudioButton(int slot) const { return fSlots.at(std::size_t(slot - 1)).AudioButton; }
    // Logins whose room voice links this window opened and has not freed.
    QStringList OpenedVoiceLinks() const { return fOpenedLinks.values(); }
    // The logins of the member list.
    QStringList MemberLogins() const;
    void ShowMemberPage(bool members);

    // Called once when the window is going (the unit forgets it).
    std::function<void()> OnGone;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TSlot {
        QLabel* Picture = nullptr;
        QLabel* Name = nullptr;
        TQuorvixPeakControl* Meter = nullptr;
        QToolButton* VideoButton = nullptr;
        QToolButton* AudioButton = nullptr;
    };
    void BuildLayout();
    void Detach();
    QWidget* BuildSpeakerPage(QWidget* parent);
    // The volume bars of the speaker page and the recording source radios.
    void BuildVolumeBars(QWidget* page, QBoxLayout* layout);
    // Records from the source whose radio is checked.
    void SelectRecordingSource();
    QWidget* BuildTalkingArea(QWidget* parent);
    void RefreshTaxisView();

    void ResetMicButton();
    void FreeOwnAudio();
    void OpenVoiceLink(const QString& login, int port, bool sender);
    void FreeVoiceLink(const QString& login);
    void FreeAllVoiceLinks();
    void ClearSlot(int slot, bool audioOn);
    void ShowFrame(const QString& login, const QImage& bitmap);
    void DissolvedOrRemoved(const QString& text);
    QString NameOf(const QString& login);
    QString OwnLogin() const;
    bool IsOwner() const;
    bool SameLogin(const QString& a, const QString& b) const;
    void AppendRoomMessage(const TQuorvixRoomMessage& message, bool timedOut);
    void ShowGreyNotice(const QString& text);
    void ShowRedNotice(const QString& text);
    void ShowQueueNotice(const QString& text);
    void SetInputFont(const TFontRec& font);
    void UpdateRecButton();

    IRoomHost* fHost;
    TRoomRecorder* fRecorder;
    std::shared_ptr<TRoom> fRoom;
    TRoomQueue fQueue;
    bool fTaxisRequested = false;
    std::shared_ptr<TRoomAudioTransmitter> fOwnAudio;
    QSet<QString> fOpenedLinks;  // lower-case logins
    std::array<bool, 6> fVideoShown{};
    std::array<bool, 6> fAudioOn{};
    std::array<TSlot, 6> fSlots{};
    QWidget* fRightPanel = nullptr;
    QLabel* fSplitPicture = nullptr;
    std::array<QString, 6> fSlotLogin;  // who the slot's name and link belong to
    uint32_t fLastSendTick = 0;
    bool fSentAny = false;
    int fMaxLength = 1024;
    uint32_t fInputColor = 0;
    QTimer fCountdown;
    QTimer fRoomCheck;
    bool fClosing = false;
    bool fGoneCalled = false;
    bool fDetached = false;
    // Settings sent from here: name, notice, flags, numbers, password.
    std::unique_ptr<TRoom> fSentSettings;

    QPointer<TRoomSettingForm> fSettingWindow;
    QPointer<TVideoRecForm> fVideoRecWindow;
    QToolButton* fRoomButton = nullptr;
    QToolButton* fWhiteBoardButton = nullptr;
    QStackedWidget* fContent = nullptr;
    QWidget* fRoomPanel = nullptr;
    QWidget* fWhiteBoard = nullptr;
    // The microphone button's picture: mai2 while the own request waits or speaks, else mai1.
    void ShowTaxisRequested(bool requested);
    QToolButton* fInviteButton = nullptr;
    QToolButton* fInviteByNameButton = nullptr;
    QPointer<TMyInputBoxForm> fInviteBox;
    QToolButton* fSettingsButton = nullptr;
    QToolButton* fRecButton = nullptr;
    QToolButton* fSoundSettingButton = nullptr;
    QToolButton* fExitButton = nullptr;
    TChatDisplay* fDisplay = nullptr;
    TQuorvixRichEdit* fInput = nullptr;
    QToolButton* fFontButton = nullptr;
    QToolButton* fFaceButton = nullptr;
    TQuorvixButton* fSend = nullptr;
    QStackedWidget* fRightPages = nullptr;
    QToolButton* fInfoTab = nullptr;
    QToolButton* fVoiceTab = nullptr;
    TQuorvixContacterListView* fMembers = nullptr;
    QMenu* fMemberMenu = nullptr;
    QAction* fRemoveAction = nullptr;
    QToolButton* fTaxisButton = nullptr;
    QTreeWidget* fTaxisView = nullptr;
    TQuorvixMasterVolumeControl* fSpeakerVolume = nullptr;
    TQuorvixMicrophoneVolumeControl* fMicVolume = nullptr;
    TQuorvixMicrophoneVolumeControl* fMixVolume = nullptr;
    QRadioButton* fMicRadio = nullptr;
    QRadioButton* fMixRadio = nullptr;
};
