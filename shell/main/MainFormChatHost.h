#pragma once
// The main window's side of the chat windows: it offers them the engine,
// settings, faces, history and unread queue through the hosts of chat/,
// receives the engine's chat messages (TMessageArrival), and keeps the tray
// blinking while conversations wait.
#include "chat/ChatWindows.h"
#include "chat/display/Face.h"
#include "chat/talking/TalkingHost.h"
#include "chat/windows/MessageArrival.h"
#include "chat/windows/UnreadMessages.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class TMainForm;
class TUserSettings;
class TFacesConfig;
class TQuorvixSystemMessage;
class TTalkingCallEvents;
class TSelFaceForm;
class TAddFaceForm;
class TCustomFacesManagerForm;

class TMainFormChatHost : public QObject, public IArrivalSignals {
    Q_OBJECT
public:
    TMainFormChatHost(TMainForm& form, TChatWindows& windows);
    ~TMainFormChatHost() override;

    // The hosts the chat windows are attached with.
    TChatHosts Hosts();
    TMainForm& Form() { return fForm; }
    TChatWindows& Windows() { return fWindows; }

    // The user's settings files as read after the friend list arrived.
    void UserSettingsLoaded(const TUserSettings& settings);
    bool SettingsLoaded() const { return fSettingsLoaded; }
    // The main window's copy of the user's settings, null before the first friend list.
    TUserSettings* UserSettings();
    // The main window's choice to show friends in their groups (GroupConfig.XML).
    bool ShowGroup();
    TTalkingSettings& TalkingSettings() { return fTalkingSettings; }
    TFaceLists& Faces() { return fFaces; }
    TFacesConfig* FacesConfig();

    TUnreadMessages& Unread() { return fUnread; }
    TMessageArrival& Arrival() { return fArrival; }

    // Opens (or raises) the chat window of a login or a team.
    void OpenTalkingForm(const QString& login);
    void OpenTeamTalkingForm(int teamId);

    // ---- Tray ----
    QTimer* TimerForFlashTrayIcon() { return &fFlashTimer; }
    void TimerForFlashTrayIconTimer();
    // Opens the newest waiting conversation, or the main window when none waits.
    void TrayIconDblClick();
    // The picture of the newest waiting conversation, as the tray shows it.
    QIcon FlashPicture() const { return fFlashPicture; }
    int TrayFlashFrame() const { return fTrayFlashFrame; }
    // After a reconnect: the item flashes and the tray flash of waiting entries come back.
    void RestartFlashes();
    // At logout: the queue empties, the tray stops blinking.
    void ClearUnread();
    // The face picker, the add-face dialog and the face manager go (they hold the user's faces).
    void FreeFaceWindows();
    // Shows the custom-face manager, made once per login; nothing before the
    // user's faces are read.
    void ShowCustomFacesManager();
    TCustomFacesManagerForm* CustomFacesManager() const;
    // The face picker and the face manager, when open, take the main colour.
    void RecolourFaceWindows(TColor color);

    // ---- IArrivalSignals ----
    void StartUserItemFlash(const QString& login) override;
    void StartTeamItemFlash(int teamId) override;
    void StopUserItemFlash(const QString& login);
    void StopTeamItemFlash(int teamId);
    void PlayMessageSound() override;
    void StartTrayFlash() override;
    void AlertWindow(QWidget* window) override;
    void BringToFront(QWidget* window) override;
    void LatestContact(const QString& login) override;

    // Plays a sound file; tests replace it (no sound card there).
    std::function<void(const QString& file)> PlaySoundFile;
    // Asks the desktop for the user's attention to a window; tests record it.
    std::function<void(QWidget* window)> DesktopAlert;
    // Shows a waiting system message taken from the queue (the system-message road sets it).
    std::function<void(const std::shared_ptr<TQuorvixSystemMessage>& message)> OnShowSystemMessage;

private:
    class TTalking;
    class TDialogs;
    class TNotices;
    class TRooms;

    QIcon MakeFlashPicture(const TUnreadEntry& entry) const;

    TMainForm& fForm;
    TChatWindows& fWindows;
    bool fSettingsLoaded = false;
    TTalkingSettings fTalkingSettings;
    TFaceLists fFaces;
    TUnreadMessages fUnread;
    TMessageArrival fArrival;
    QTimer fFlashTimer;
    int fTrayFlashFrame = 0;
    QString fFlashKey;  // the entry the picture was made for
    QIcon fFlashPicture;
    QIcon fBlankFrame;  // made once: the tick runs every 350 ms
    std::unique_ptr<TTalking> fTalking;
    std::unique_ptr<TDialogs> fDialogs;
    std::unique_ptr<TNotices> fNotices;
    std::unique_ptr<TRooms> fRooms;
    // The chat face picker, its face manager and the add-face dialog of a
    // chat picture; all work on the user's face settings, so a new login
    // drops them.
    QPointer<TSelFaceForm> fFacePicker;
    QPointer<TAddFaceForm> fAddFace;
    QPointer<TCustomFacesManagerForm> fFacesManager;
    void RefreshFaces();
    // Call requests, answers, pictures and levels go to the chat windows.
    std::unique_ptr<TTalkingCallEvents> fCallEvents;
};
