#pragma once
// What a chat window needs of the main window: the engine, the face and
// picture lists, the settings, the unread queues, the history store and the
// companion browser. The main window implements it; the chat windows hold it
// without owning it, so the host frees its windows (FreeAllTalkingForms)
// before it goes.
#include "chat/display/Face.h"
#include "platform/graphics/ColorChange.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QWebEnginePage;
class QWebEngineProfile;
class TQuorvixClient;
class TQuorvixContacterListItem;
class TQuorvixUser;
class TQuorvixMessage;
class TQuorvixTeamMessage;
class TQuorvixDBHistory;
class TSelFaceForm;

// The settings of the main window that chat windows read and change.
struct TTalkingSettings {
    bool CtrlEnterSendMessage = false;
    bool AllowURL = true;
    bool ShowHistoryInNewWindow = true;
    bool AutoSaveMessage = true;
    bool TalkingFormAlwaysOnTop = false;
    QString MessageFont;  // font text of the user's chat font
    // Chat window position and size (DefaultConfig.XML).
    int TalkingFormLeft = 100, TalkingFormTop = 100, TalkingFormWidth = 560, TalkingFormHeight = 480;
    // Receiving files (ReceiveFileConfig.XML, SafeConfig.XML): the receive
    // folder (empty: the user folder's "我接收到的文件"), the cache, the
    // virus scanner run on each received file, and the safety level (0 high:
    // every offer declined, 1 middle: runnable files declined, 2 low).
    QString RecvFileDir;
    bool UseCacheDir = false;
    QString CacheDir;
    bool DontUseCacheFileOnBigFile = false;
    int BigFileSizeMB = 100;
    bool ScanVirus = false;
    QString ScanProgram;
    int RecvFileSafeLevel = 1;
    // HintAndSoundConfig.XML PlaySoundOnGetMessage: the sound of a finished
    // or offered file when the chat window is not in front.
    bool PlaySoundOnGetMessage = false;
    QString MessageSoundFile;
};

// One entry of the main window's unread queue of a chat.
struct TUnreadMessage {
    std::shared_ptr<TQuorvixMessage> Message;          // one-to-one, or
    std::shared_ptr<TQuorvixTeamMessage> TeamMessage;  // team
    bool TimedOut = false;
};

class ITalkingHost {
public:
    virtual ~ITalkingHost() = default;

    virtual TQuorvixClient* Client() = 0;
    // The owner of the chat windows (the main window), may be null.
    virtual QWidget* HostWindow() = 0;
    virtual QString ProgramFolder() = 0;
    // The main window's skin name; chat windows take it with "MainForm" removed.
    virtual QString SkinName() = 0;
    virtual TColor UIColor() = 0;
    virtual TTalkingSettings& Settings() = 0;
    virtual void SetCtrlEnterSendMessage(bool value) = 0;
    virtual void SetMessageFont(const QString& fontText) = 0;
    virtual void SetTalkingFormAlwaysOnTop(bool value) = 0;
    virtual void SaveDefaultConfig() = 0;
    // System faces, custom faces and the picture list.
    virtual TFaceLists& Faces() = 0;

    // The unread queue of a chat (key: login, or the team key): its length,
    // and taking it out of the list.
    virtual int UnreadCount(const QString& key) = 0;
    virtual std::vector<TUnreadMessage> TakeUnread(const QString& key) = 0;
    virtual void StopUserItemFlash(const QString& login) = 0;
    virtual void StopTeamItemFlash(int teamId) = 0;

    // Whether the user blocks a team's messages; setting it records it.
    virtual bool IsTeamStopped(int teamId) = 0;
    virtual void SetTeamStopped(int teamId, bool stopped) = 0;

    // The open history store of the logged-in user, null when none.
    virtual TQuorvixDBHistory* History() = 0;

    // Fills a team member's item as the main window fills its contact items
    // (head picture, icons and hints, signature, state); keepDisplayName
    // leaves the name card the window put in. Without a main window: the
    // name, signature and state alone.
    virtual void FillContactItem(TQuorvixContacterListItem* item, const std::shared_ptr<TQuorvixUser>& user,
                                 bool keepDisplayName);

    // Opens an address in the companion browser: copy-data 9030 to a running
    // browser, else the browser is started with it.
    virtual void OpenInBrowser(const QString& url);
    // The web profile of the advertisement area (the messenger's own, so its
    // sign-on cookies count); null: the default profile.
    virtual QWebEngineProfile* WebProfile() { return nullptr; }
    // Restyles a loaded advertisement page in the main window's colours.
    virtual void StyleAdvertDocument(QWebEnginePage* page) { (void)page; }
    // The add-users picker: calls done with the chosen logins (none on cancel).
    virtual void ChooseUsers(QWidget* window, const std::function<void(const QStringList&)>& done) = 0;
    // The same picker with these logins already ticked.
    virtual void ChooseUsersChecked(QWidget* window, const QStringList& checked,
                                    const std::function<void(const QStringList&)>& done)
    {
        (void)checked;
        ChooseUsers(window, done);
    }
    // Shows the profile window of a login and the settings window of a team.
    virtual void ShowUserInformation(const QString& login) = 0;
    // The add-friend request window for a login.
    virtual void ShowAddFriendForm(const QString& login) = 0;
    virtual void ShowTeamOptions(int teamId) = 0;
    virtual void ShowMessagesManager(const QString& login, int teamId) = 0;

    // Whether animated head pictures move in chat windows (a main-menu option).
    virtual bool ShowGIFInTalkingForm() { return false; }

    // Plays a sound file without waiting; a host without sound plays nothing.
    virtual void PlaySoundFile(const QString& fileName) { (void)fileName; }
    // The text of the screen-capture hot key ("Ctrl+Alt+A"), empty when none is set.
    virtual QString ScreenHotKeyText() { return {}; }
    // Asks the desktop to draw the user's eye to a window (its taskbar entry flashes).
    virtual void FlashWindow(QWidget* window);

    // The chat face picker (one for the program, kept by the main window);
    // null when there is none, and the face button stays hidden.
    virtual TSelFaceForm* FacePicker() { return nullptr; }
    // The add-face dialog for a picture of the display, prefilled with it;
    // nothing when the program keeps no custom faces or the dialog is open.
    virtual void AddPictureAsCustomFace(QWidget* window, const QString& fileName)
    {
        (void)window;
        (void)fileName;
    }

    // "Today" for message headers (tests set it).
    virtual QDate Today() { return QDate::currentDate(); }
};

// The unread-list key of a team chat.
inline QString TeamUnreadKey(int teamId)
{
    return QStringLiteral("_____________________________________TeamMessage_") + QString::number(teamId);
}
