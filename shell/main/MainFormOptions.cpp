// What the options dialog reads and changes of the main window: the login's
// settings files (the window's own copy, so nothing is held twice), the
// start-up flag of DefaultConfig.XML, the two global hot keys, the cache
// folder and the sounds.
#include "MainForm.h"
#include "MainFormChatHostAdapters.h"
#include "MainFormEvents.h"

#include "engine/settings/SettingsError.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/UserSettings.h"
#include "shell/util/ShellUtils.h"

TUserSettings* TMainFormChatHost::TDialogs::UserSettings() { return fHost.fForm.UserConfig.get(); }

void TMainFormChatHost::TDialogs::UserSettingsChanged()
{
    TMainForm& form = fHost.fForm;
    if (!form.UserConfig)
        return;
    const TUserSettings& settings = *form.UserConfig;
    fHost.UserSettingsLoaded(settings);
    form.ApplyFlashCaptionOnOnline(settings.HintAndSound.FlashCaptionOnOnline);
    if (TMainFormEvents* events = form.Events())
        events->UserSettingsChanged(settings);
}

bool TMainFormChatHost::TDialogs::ShowMainFormOnStart() { return fHost.fForm.ShowMainFormOnStart; }

void TMainFormChatHost::TDialogs::SetShowMainFormOnStart(bool value)
{
    TMainForm& form = fHost.fForm;
    form.ShowMainFormOnStart = value;
    QString error;
    if (!form.SaveDefaultConfig(&error))
        throw ESettingsError(error, form.DefaultConfigFile());
}

TQXHotKey* TMainFormChatHost::TDialogs::ViewMsgHotKey() { return fHost.fForm.ViewMsgHotKey; }
TQXHotKey* TMainFormChatHost::TDialogs::ScreenHotKey() { return fHost.fForm.ScreenHotKey; }

void TMainFormChatHost::TDialogs::ClearCacheFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    DeleteFilesSilently(folder, QStringLiteral("*.DATA"));
    DeleteFilesSilently(folder, QStringLiteral("*.RSUM"));
}

void TMainFormChatHost::TDialogs::PlaySoundFile(const QString& fileName)
{
    if (fHost.PlaySoundFile)
        fHost.PlaySoundFile(fileName);
}
