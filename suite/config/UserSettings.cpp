/*
 * Holds one reader/writer for each per-user settings file, all sharing one folder pair. The
 * constructor knows only the program folder. SetUserFolder copies the user folder into each
 * reader, so it must run before any load. LoadUserSettings then reads the files in a fixed order,
 * each through LoadUserConfig; Group is not read here. ApplyStyleHotKeys turns the loaded hot-key
 * codes into registered hot keys.
 */
#include "suite/config/UserSettings.h"

#include "suite/config/QXHotKey.h"
#include "suite/config/ShortCut.h"
#include "suite/config/UserConfigRetry.h"

namespace {

TConfigFolders ProgramOnly(const QString& programFolder)
{
    TConfigFolders f;
    // A trailing '/' is added so that file names can be appended directly.
    f.ProgramFolder = programFolder.endsWith(u'/') ? programFolder : programFolder + u'/';
    return f;
}

}  // namespace

TUserSettings::TUserSettings(const QString& programFolder)
    : Style(ProgramOnly(programFolder)), HintAndSound(ProgramOnly(programFolder)),
      ReceiveFile(ProgramOnly(programFolder)), Safe(ProgramOnly(programFolder)), Faces(ProgramOnly(programFolder)),
      Group(ProgramOnly(programFolder)), fFolders(ProgramOnly(programFolder))
{
}

void TUserSettings::SetUserFolder(const QString& userFolder)
{
    // An empty folder stays empty rather than becoming "/".
    fFolders.UserFolder = userFolder.isEmpty() || userFolder.endsWith(u'/') ? userFolder : userFolder + u'/';
    Style.SetFolders(fFolders);
    HintAndSound.SetFolders(fFolders);
    ReceiveFile.SetFolders(fFolders);
    Safe.SetFolders(fFolders);
    Faces.SetFolders(fFolders);
    Group.SetFolders(fFolders);
}

void TUserSettings::LoadUserSettings(bool enterpriseMode, const std::function<void()>& afterStyle)
{
    // The afterStyle hook sits between the style and the other files, so the window can apply skin
    // and colour from the style alone.
    LoadUserConfig(fFolders.UserFile(TStyleConfig::FileName), [&] { Style.LoadStyleConfig(enterpriseMode); });
    if (afterStyle)
        afterStyle();
    LoadUserConfig(fFolders.UserFile(THintAndSoundConfig::FileName), [&] { HintAndSound.LoadHintAndSoundConfig(); });
    LoadUserConfig(fFolders.UserFile(TReceiveFileConfig::FileName), [&] { ReceiveFile.LoadReceiveFileConfig(); });
    LoadUserConfig(fFolders.UserFile(TSafeConfig::FileName), [&] { Safe.LoadSafeConfig(); });
    LoadUserConfig(fFolders.UserFile(TFacesConfig::FileName), [&] { Faces.LoadFacesConfig(); });
}

QStringList ApplyStyleHotKeys(const TStyleConfig& style, TQXHotKey& viewMsgHotKey, TQXHotKey& screenHotKey)
{
    QStringList conflicts;
    const bool available = TQXHotKey::Available();
    const struct {
        TQXHotKey& key;
        int code;
        const char* name;
    } keys[] = {{viewMsgHotKey, style.ViewMsgHotKey, "提取消息热键"}, {screenHotKey, style.ScreenHotKey, "截屏热键"}};
    for (const auto& k : keys) {
        // SetKey runs before the zero check, so a code of 0 still clears the key.
        k.key.SetKey(k.code);
        if (k.code == 0)
            continue;
        k.key.SetEnabled(true);
        // Registration is judged only where global hot keys exist. A conflict line joins the key's
        // name, its menu text and the message.
        if (available && !k.key.Registered())
            conflicts << QString::fromUtf8(k.name) + ShortCutToText(k.code) + QStringLiteral("和其它系统冲突，请重新设置！");
    }
    return conflicts;
}
