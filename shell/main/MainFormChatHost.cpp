#include "shell/main/MainFormChatHost.h"

#include "chat/faces/AddFaceForm.h"
#include "chat/faces/CustomFacesManagerForm.h"
#include "chat/faces/SelFaceForm.h"
#include "chat/talking/CallEvents.h"
#include "chat/talking/TalkingFiles.h"
#include "suite/text/FontText.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "shell/config/DefaultConfig.h"
#include "suite/config/UserSettings.h"
#include "shell/events/SystemMessages.h"
#include "shell/main/MainForm.h"
#include "shell/main/MainFormEvents.h"
#include "shell/main/MainFormChatHostAdapters.h"
#include "shell/util/ShellUtils.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListItems.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QSoundEffect>
#include <QUrl>

namespace {

constexpr int kTrayFlashMs = 350;

// The message sound plays on its own; a missing file or device stays silent.
void PlayOnce(const QString& file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    auto* effect = new QSoundEffect(qApp);
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(file));
    effect->play();
}

}  // namespace

TMainFormChatHost::TMainFormChatHost(TMainForm& form, TChatWindows& windows)
    : QObject(&form),
      fForm(form),
      fWindows(windows),
      fArrival(*form.QuorvixClient, windows, fUnread, *this),
      fTalking(std::make_unique<TTalking>(*this)),
      fDialogs(std::make_unique<TDialogs>(*this)),
      fNotices(std::make_unique<TNotices>(*this)),
      fRooms(std::make_unique<TRooms>(*this))
{
    PlaySoundFile = PlayOnce;
    DesktopAlert = [](QWidget* window) { QApplication::alert(window); };
    fTalkingSettings.MessageFont = QStringLiteral("\"宋体\", 9, [], [clBlack]");
    const TDefaultConfig& config = form.DefaultConfig();
    if (config.TalkingFormWidth > 0 && config.TalkingFormHeight > 0) {
        fTalkingSettings.TalkingFormLeft = config.TalkingFormLeft;
        fTalkingSettings.TalkingFormTop = config.TalkingFormTop;
        fTalkingSettings.TalkingFormWidth = config.TalkingFormWidth;
        fTalkingSettings.TalkingFormHeight = config.TalkingFormHeight;
    }
    fArrival.History = [this] { return fForm.History.get(); };
    // Share-comment notices come only from the people the user follows.
    fArrival.IsFollowed = [this](const QString& login) {
        return fForm.QuorvixClient->FollowedList.contains(login, Qt::CaseInsensitive);
    };
    fArrival.BindEngineEvents();
    // Files, offline files and pictures go to the chat windows.
    InstallTalkingFileHandlers(fTalking.get());
    fCallEvents = std::make_unique<TTalkingCallEvents>(fTalking.get());
    // A system message waiting behind the tray shows through the system-message road.
    if (TMainFormEvents* events = form.Events())
        OnShowSystemMessage = [events](const std::shared_ptr<TQuorvixSystemMessage>& m) {
            events->SystemMessages()->ShowSystemMessageNow(m);
        };
    fFlashTimer.setInterval(kTrayFlashMs);
    connect(&fFlashTimer, &QTimer::timeout, this, &TMainFormChatHost::TimerForFlashTrayIconTimer);
}

TMainFormChatHost::~TMainFormChatHost()
{
    // The face manager has no owner window; it works on the user's settings.
    delete fFacesManager.data();
}

TChatHosts TMainFormChatHost::Hosts()
{
    TChatHosts hosts;
    hosts.Talking = fTalking.get();
    hosts.Dialogs = fDialogs.get();
    hosts.Notices = fNotices.get();
    hosts.Rooms = fRooms.get();
    return hosts;
}

TUserSettings* TMainFormChatHost::UserSettings() { return fForm.UserConfig.get(); }

bool TMainFormChatHost::ShowGroup()
{
    const TUserSettings* s = UserSettings();
    return !s || s->Group.ShowGroup;
}

TFacesConfig* TMainFormChatHost::FacesConfig() { return fForm.UserConfig ? &fForm.UserConfig->Faces : nullptr; }

void TMainFormChatHost::UserSettingsLoaded(const TUserSettings& settings)
{
    fSettingsLoaded = true;
    TTalkingSettings& t = fTalkingSettings;
    t.CtrlEnterSendMessage = settings.Style.CtrlEnterSendMessage;
    t.TalkingFormAlwaysOnTop = settings.Style.TalkingFormAlwaysOnTop;
    t.AllowURL = settings.Safe.AllowURL;
    t.ShowHistoryInNewWindow = settings.Safe.ShowHistoryInNewWindow;
    t.AutoSaveMessage = settings.Safe.AutoSaveMessage;
    t.MessageFont = FontToString(settings.Faces.MessageFont, true);
    t.RecvFileDir = settings.ReceiveFile.RecvFileDir;
    t.UseCacheDir = settings.ReceiveFile.UseCacheDir;
    t.CacheDir = settings.ReceiveFile.CacheDir;
    t.DontUseCacheFileOnBigFile = settings.ReceiveFile.DontUseCacheFileOnBigFile;
    t.BigFileSizeMB = settings.ReceiveFile.BigFileSize;
    t.ScanVirus = settings.ReceiveFile.ScanVirus;
    t.ScanProgram = settings.ReceiveFile.ScanVirusProgram;
    t.RecvFileSafeLevel = settings.Safe.RecvFileSafeLevel;
    TArrivalSettings& a = fArrival.Settings;
    a.AutoSaveMessage = settings.Safe.AutoSaveMessage;
    a.PlaySoundOnGetMessage = settings.HintAndSound.PlaySoundOnGetMessage;
    a.FlashImageOnGetMessage = settings.HintAndSound.FlashImageOnGetMessage;
    a.ShowShareComment = settings.Style.ShowShareComment;
    t.PlaySoundOnGetMessage = settings.HintAndSound.PlaySoundOnGetMessage;
    t.MessageSoundFile = THintAndSoundConfig::FindSoundFile(settings.HintAndSound.GetMessageSoundFile);
    // The picker and the add-face dialog held the previous user's faces.
    FreeFaceWindows();
    fFaces = TFaceLists();
    RefreshFaces();
    if (TFacesConfig* faces = FacesConfig())
        faces->OnFacesSaved = [this] {
            RefreshFaces();
            if (fFacePicker)
                fFacePicker->ResetPages();
        };
}

void TMainFormChatHost::FreeFaceWindows()
{
    delete fFacePicker.data();
    delete fAddFace.data();
    delete fFacesManager.data();
}

TCustomFacesManagerForm* TMainFormChatHost::CustomFacesManager() const { return fFacesManager.data(); }

void TMainFormChatHost::RecolourFaceWindows(TColor color)
{
    if (fFacePicker)
        fFacePicker->ChangeColor(color);
    if (fFacesManager)
        fFacesManager->ChangeColor(color);
}

void TMainFormChatHost::ShowCustomFacesManager()
{
    TFacesConfig* config = FacesConfig();
    if (!config)
        return;
    if (!fFacesManager)
        fFacesManager = new TCustomFacesManagerForm(fNotices.get(), *config);
    fFacesManager->show();
    fFacesManager->raise();
    fFacesManager->activateWindow();
}

void TMainFormChatHost::RefreshFaces()
{
    const TFacesConfig* config = FacesConfig();
    if (!config)
        return;
    fFaces.Faces.clear();
    for (const TFaceEntry& e : config->FaceList)
        if (e.Face)
            fFaces.Faces.push_back(*e.Face);
    fFaces.SystemCount = config->DefaultFaceCount;
}

void TMainFormChatHost::OpenTalkingForm(const QString& login)
{
    if (TTalkingWindow* w = fWindows.OpenTalkingForm(login, true))
        BringToFront(w->Window());
}

void TMainFormChatHost::OpenTeamTalkingForm(int teamId)
{
    if (TTalkingWindow* w = fWindows.OpenTeamTalkingForm(teamId, true))
        BringToFront(w->Window());
}

// ---- item flashes ----

void TMainFormChatHost::StartUserItemFlash(const QString& login) { fForm.StartUserItemFlash(login); }

void TMainFormChatHost::StopUserItemFlash(const QString& login) { fForm.StopUserItemFlash(login); }

void TMainFormChatHost::StartTeamItemFlash(int teamId)
{
    if (fForm.TeamListView)
        if (TQuorvixContacterListItem* item = fForm.TeamListView->Items().Find(QString::number(teamId)))
            item->StartFlashImage(0);
}

void TMainFormChatHost::StopTeamItemFlash(int teamId)
{
    if (fForm.TeamListView)
        if (TQuorvixContacterListItem* item = fForm.TeamListView->Items().Find(QString::number(teamId)))
            item->StopFlashImage();
}

void TMainFormChatHost::RestartFlashes()
{
    if (fUnread.Empty())
        return;
    if (fArrival.Settings.FlashImageOnGetMessage) {
        for (const QString& key : fUnread.Keys()) {
            if (TUnreadMessages::IsSystemKey(key))
                continue;
            if (TUnreadMessages::IsTeamKey(key)) {
                const int team = TUnreadMessages::TeamOfKey(key);
                const auto record = fForm.QuorvixClient->FindTeam(team);
                if (!(record && record->BlockMessages))
                    StartTeamItemFlash(team);
            } else {
                StartUserItemFlash(key);
            }
        }
    }
    StartTrayFlash();
}

// ---- sound, alerts ----

void TMainFormChatHost::PlayMessageSound()
{
    const TUserSettings* s = UserSettings();
    if (PlaySoundFile)
        PlaySoundFile(s ? THintAndSoundConfig::FindSoundFile(s->HintAndSound.GetMessageSoundFile) : QString());
}

void TMainFormChatHost::AlertWindow(QWidget* window)
{
    if (window && !window->isActiveWindow() && DesktopAlert)
        DesktopAlert(window);
}

void TMainFormChatHost::BringToFront(QWidget* window) { ForceForegroundWindow(window); }

void TMainFormChatHost::LatestContact(const QString& login)
{
    TQuorvixContacterListView* latest = fForm.LatestListView;
    const auto user = fForm.QuorvixClient->FindUser(login);
    if (!latest || !user)
        return;
    if (latest->Items().IndexOf(login) < 0)
        latest->Items().Add(login);
    TQuorvixContacterListItem* item = latest->Items().Find(login);
    if (!item)
        return;
    fForm.FillContactItem(item, user, false, true);
    item->MoveToTop();
}

// ---- tray ----

void TMainFormChatHost::StartTrayFlash()
{
    // Without a tray the queue still works; the main window asks for attention instead.
    if (!TQuorvixTrayIcon::HostAvailable() && DesktopAlert && (fForm.isMinimized() || !fForm.isActiveWindow()))
        DesktopAlert(&fForm);
    if (!fFlashTimer.isActive())
        fFlashTimer.start();
}

void TMainFormChatHost::ClearUnread()
{
    fUnread.Clear();
    fFlashTimer.stop();
    fTrayFlashFrame = 0;
    fFlashKey.clear();
    fFlashPicture = QIcon();
    fForm.ShowTrayState();
}

QIcon TMainFormChatHost::MakeFlashPicture(const TUnreadEntry& entry) const
{
    // Any file may be missing or broken: each picture falls back to the next.
    auto load = [](const QString& file) {
        if (file.isEmpty() || !QFileInfo::exists(file))
            return QImage();
        QImageReader reader(file);
        reader.setDecideFormatFromContent(true);
        return reader.read();
    };
    const QString small = fForm.ProgramFolder() + QStringLiteral("Images/Small/");
    QImage picture;
    if (TUnreadMessages::IsTeamKey(entry.Key)) {
        picture = load(small + QStringLiteral("Team.ico"));
    } else if (TUnreadMessages::IsSystemKey(entry.Key)) {
        picture = load(small + QStringLiteral("SystemMessage.ico"));
    } else {
        const auto user = fForm.QuorvixClient->GetUser(entry.Key, true);
        if (user)
            picture = load(user->GetHeadImageFileName());
    }
    if (picture.isNull())
        picture = load(small + QStringLiteral("DefaultIcon.ico"));
    if (picture.isNull())
        return QIcon(fForm.windowIcon().pixmap(16, 16));
    return QIcon(QPixmap::fromImage(picture.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TMainFormChatHost::TimerForFlashTrayIconTimer()
{
    const TUnreadEntry* newest = fUnread.Newest();
    if (!newest) {
        fFlashTimer.stop();
        fFlashKey.clear();
        fForm.RefreshMyInfo();
        // Without an own record (logged out) the state picture is put back all the same.
        fForm.ShowTrayState();
        return;
    }
    if (!fForm.QuorvixClient->IsLoggedIn()) {
        fFlashTimer.stop();
        return;
    }
    // The picture is made once per newest entry, not on every tick.
    if (fFlashKey != newest->Key || fFlashPicture.isNull()) {
        fFlashKey = newest->Key;
        fFlashPicture = MakeFlashPicture(*newest);
    }
    if (fTrayFlashFrame == 0) {
        if (fBlankFrame.isNull()) {
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            fBlankFrame = QIcon(blank);
        }
        fForm.TrayIcon->SetIcon(fBlankFrame);
    } else {
        fForm.TrayIcon->SetIcon(fFlashPicture);
    }
    fTrayFlashFrame = 1 - fTrayFlashFrame;
}

void TMainFormChatHost::TrayIconDblClick()
{
    const TUnreadEntry* newest = fUnread.Newest();
    if (!newest) {
        fForm.actOpenMainFormExecute();
        return;
    }
    const QString key = newest->Key;
    if (TUnreadMessages::IsTeamKey(key)) {
        OpenTeamTalkingForm(TUnreadMessages::TeamOfKey(key));
    } else if (TUnreadMessages::IsSystemKey(key)) {
        // System messages show through their own road; the entry goes either way.
        if (OnShowSystemMessage && newest->SystemMessage)
            OnShowSystemMessage(newest->SystemMessage);
        fUnread.RemoveNewest();
    } else {
        OpenTalkingForm(key);
    }
}
