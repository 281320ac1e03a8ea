/*
 * Loads and saves the four SafeConfig.XML values straight on the root section. RefusesFile decides
 * from a safe level alone whether an incoming file is refused, so callers can test a level without
 * a loaded config.
 */
#include "suite/config/SafeConfig.h"

const QString TSafeConfig::FileName = QStringLiteral("SafeConfig.XML");

void TSafeConfig::LoadSafeConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    const TSection s = file.Root();
    RecvFileSafeLevel = std::uint8_t(s.Int(QStringLiteral("RecvFileSafeLevel")));  // kept in one byte
    AllowURL = s.Bool(QStringLiteral("AllowURL"));
    ShowHistoryInNewWindow = s.Bool(QStringLiteral("ShowHistoryInNewWindow"));
    AutoSaveMessage = s.Bool(QStringLiteral("AutoSaveMessage"));
}

void TSafeConfig::SaveSafeConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    TSection s = file.Root();
    // The byte is widened to int because the section writes only int, text and bool values.
    s.Update(QStringLiteral("RecvFileSafeLevel"), int(RecvFileSafeLevel));
    s.UpdateBool(QStringLiteral("AllowURL"), AllowURL);
    s.UpdateBool(QStringLiteral("ShowHistoryInNewWindow"), ShowHistoryInNewWindow);
    s.UpdateBool(QStringLiteral("AutoSaveMessage"), AutoSaveMessage);
    file.Save();
}

bool TSafeConfig::RefusesFile(std::uint8_t level, const QString& fileName, bool isChatPicture)
{
    // Chat pictures are checked first, so even level 0 lets them through.
    if (isChatPicture)
        return false;
    if (level == 0)
        return true;
    // At level 1, "setup.Exe" is refused and "notes.exe.txt" is accepted, because only the name's
    // ending is compared.
    if (level == 1)
        return fileName.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive) ||
               fileName.endsWith(QLatin1String(".COM"), Qt::CaseInsensitive);
    return false;
}
