// The main window's pushed events: construction, the engine's bindings, the
// login hooks, system messages, shares and the cache folder. Teams are in MainFormTeams.cpp.
#include "MainFormEvents.h"

#include "MainForm.h"
#include "MainFormChatHost.h"
#include "chat/windows/UnreadMessages.h"
#include "chat/ChatWindows.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixSystemMessage.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/UserFolders.h"
#include "platform/Logs.h"
#include "platform/OpenFolder.h"
#include "suite/config/UserSettings.h"
#include "shell/events/CacheFolder.h"
#include "shell/events/ShareSenders.h"
#include "shell/events/SystemMessages.h"
#include "shell/util/ShellUtils.h"

#include <QMessageBox>

// The queue and share senders are children of this object, which is a child of the form, so Qt
// deletes them together. fClient refers to the form's client, which must outlive this object.
TMainFormEvents::TMainFormEvents(TMainForm& form, TChatWindows& windows, const TShellTiming& timing)
    : QObject(&form),
      fForm(form),
      fWindows(windows),
      fClient(*form.QuorvixClient),
      fTiming(timing),
      fSystemMessages(new TSystemMessageQueue(timing.SystemMessageTickMs, this)),
      fShareSenders(new TShareSenders(form.QuorvixClient, timing.ShareIntervalMs, this))
{
    // This is the default date source. The counter below calls Today through this object, so a
    // date that tests assign takes effect there too.
    Today = [] { return QDate::currentDate(); };
    // A counter is built on each call from the current login's user folder. Before login, while
    // the name is empty, there is none.
    fSystemMessages->Counter = [this]() -> std::unique_ptr<TSystemMessageCounter> {
        if (fClient.LoginName().isEmpty())
            return nullptr;
        return std::make_unique<TSystemMessageCounter>(fClient.Settings().Folders().GetUserFolder(),
                                                       fForm.ProgramFolder(), [this] { return Today(); });
    };
    fSystemMessages->OnStore = [this](const std::shared_ptr<TQuorvixSystemMessage>& m) {
        // Storing needs the settings read at the friend list, auto-save turned on, and a history.
        // If storing throws, the error is only logged and the queue is not told.
        if (!fSettings || !fSettings->Safe.AutoSaveMessage || !fForm.History)
            return;
        try {
            fForm.History->AddSystemMessage(m->MessageID, m->ShowUrl, m->DisplayMode, m->Left, m->Top, m->Width,
                                            m->Height, m->Title, m->Content, m->Url, m->AutoClose);
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("system message not stored: %1").arg(QString::fromUtf8(e.what())),
                      fForm.ProgramFolder());
        }
    };
    fSystemMessages->OnShow = [this](const std::shared_ptr<TQuorvixSystemMessage>& m) {
        fWindows.ShowSystemMessage(*m);
    };
    // A message not shown at once waits in the one unread queue behind the
    // tray, where a click (or the view-messages hot key) shows it.
    fSystemMessages->OnQueue = [this](const std::shared_ptr<TQuorvixSystemMessage>& m) {
        TMainFormChatHost& host = fForm.ChatHost();
        // The key is the prefix followed by the message id; for example, id 42 gives the prefix
        // then "42".
        host.Unread().AddSystem(TUnreadMessages::SystemMessageKeyPrefix + QString::number(m->MessageID), m);
        host.StartTrayFlash();
        // The sound plays only once settings exist, the option is on, and the host has a player
        // set.
        if (fSettings && fSettings->HintAndSound.PlaySoundOnGetSystemMessage && host.PlaySoundFile)
            host.PlaySoundFile(THintAndSoundConfig::CompleteSoundPath(fForm.ProgramFolder(),
                                                                      fSettings->HintAndSound.GetSystemMessageSoundFile));
    };
}

TMainFormEvents::~TMainFormEvents() = default;

void TMainFormEvents::BindEngineEvents()
{
    BindTeamEvents();
    // Received messages go to the queue, which then stores, shows or queues them through the
    // callbacks set in the constructor.
    fClient.OnReceivedSystemMessage = [this](QObject*, const std::shared_ptr<TQuorvixSystemMessage>& m) {
        fSystemMessages->QuorvixClientReceivedSystemMessage(m);
    };
    // Custom messages are accepted and dropped.
    fClient.OnReceivedCustomMessage = [](QObject*, const QString&) {};
}

void TMainFormEvents::UserSettingsChanged(const TUserSettings& settings)
{
    // Before the friend list no copy exists, so a change made then is not kept here. Only three
    // sections are copied; Faces is not.
    if (!fSettings)
        return;
    fSettings->HintAndSound = settings.HintAndSound;
    fSettings->ReceiveFile = settings.ReceiveFile;
    fSettings->Safe = settings.Safe;
}

void TMainFormEvents::FriendListArrived()
{
    BindTeamListView();
    // Each friend list replaces the previous login's settings with a fresh object.
    fSettings = std::make_unique<TUserSettings>(fForm.ProgramFolder());
    fSettings->SetUserFolder(fClient.Settings().Folders().GetUserFolder());
    // The login's files were read (and made from their templates) just before.
    try {
        fSettings->HintAndSound.LoadHintAndSoundConfig();
        fSettings->ReceiveFile.LoadReceiveFileConfig();
        fSettings->Safe.LoadSafeConfig();
        fSettings->Faces.LoadFacesConfig();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("event settings not read: %1").arg(QString::fromUtf8(e.what())), fForm.ProgramFolder());
    }
    try {
        CheckCacheFolder();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("cache folder check failed: %1").arg(QString::fromUtf8(e.what())), fForm.ProgramFolder());
    }
}

void TMainFormEvents::BeforeLogout()
{
    // BeforeLogout and LoggedOut both stop the shares and end the rooms. Only LoggedOut also
    // clears the system message queue.
    fShareSenders->StopAll();
    fWindows.LogOutRooms();
}

void TMainFormEvents::LoggedOut()
{
    fShareSenders->StopAll();
    fWindows.LogOutRooms();
    fSystemMessages->Clear();
}

// ---- Shares ----

void TMainFormEvents::CommentShare(const QString& text)
{
    // A notice without text would reach every follower as an empty message.
    if (!fForm.IsLoggedIn() || text.trimmed().isEmpty())
        return;
    fShareSenders->StartCommentShare(text);
}

void TMainFormEvents::IntroduceToFriend(const QString& text)
{
    if (!fForm.IsLoggedIn())
        return;
    const QString login = fClient.LoginName();
    // The text and login are captured by value because the choice arrives after this call has
    // returned.
    fWindows.ChooseUsers([this, text, login](const QStringList& logins) {
        // The choice belongs to the login that asked; a later one sends nothing of it.
        if (!logins.isEmpty() && fForm.IsLoggedIn() && fClient.LoginName() == login)
            fShareSenders->StartIntroduceToFriend(text, logins);
    });
}



// ---- Cache folder ----

void TMainFormEvents::CheckCacheFolder()
{
    // The check runs only after FriendListArrived has created the settings.
    if (!fSettings)
        return;
    const TReceiveFileConfig& rf = fSettings->ReceiveFile;
    TCacheRules rules;
    rules.CacheDir = rf.CacheDir;
    rules.AutoDelete = rf.AudoDeleteCacheFile;
    rules.Days = rf.DeleteDays;
    rules.LimitSize = rf.LimitCacheDirSize;
    rules.MaxSizeMB = rf.MaxSize;
    // A false result means no warning is due, so no box appears.
    if (!CleanCacheFolder(rules, QDateTime(Today(), QTime::currentTime()), GetFolderSize))
        return;
    // The box opens without blocking and deletes itself when closed. The folder is copied into the
    // handler, since the settings may change before the user answers.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), CacheWarningText(rf.MaxSize),
                                QMessageBox::Ok | QMessageBox::Cancel, &fForm);
    box->setObjectName(QStringLiteral("CacheWarning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QString folder = rf.CacheDir;
    connect(box, &QMessageBox::finished, this, [folder](int result) {
        // Only OK opens the folder; Cancel or closing the box does nothing.
        if (result == QMessageBox::Ok)
            OpenFolderInFileManager(folder);
    });
    box->open();
}
