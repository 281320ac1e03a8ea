/*
 * Reads and writes the user's HintAndSoundConfig.XML: nine flag elements, four of which also carry
 * a sound file in their File attribute. The element names in kFlags and kSounds pair with members
 * only by position, matching the pointer and value arrays built in Load and Save. Load completes
 * paths beginning "Sound" with the program folder, while Save writes the paths as held, so a
 * completed path is written back in full. FindSoundFile resolves a stored path one part at a time
 * and returns it only when it is a regular file.
 */
#include "suite/config/HintAndSoundConfig.h"

#include "engine/settings/UserFolders.h"

#include <QFileInfo>

const QString THintAndSoundConfig::FileName = QStringLiteral("HintAndSoundConfig.XML");

namespace {

const QString File = QStringLiteral("File");
// The order must match the member arrays in Load and Save, and the count the loop bound of 9 in
// both.
const char* const kFlags[] = {"FlashCaptionOnOnline",  "ShowHintOnOnline",           "ShowHintOnOffline",
                              "DontShowHintOnBusy",    "PlaySoundOnOnline",          "PlaySoundOnOffline",
                              "PlaySoundOnGetMessage", "PlaySoundOnGetSystemMessage", "FlashImageOnGetMessage"};
// These names also occur in kFlags: one element holds both the flag and, in its File attribute,
// the sound file.
const char* const kSounds[] = {"PlaySoundOnOnline", "PlaySoundOnOffline", "PlaySoundOnGetMessage",
                               "PlaySoundOnGetSystemMessage"};

}  // namespace

void THintAndSoundConfig::LoadHintAndSoundConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    const TSection s = file.Root();
    bool* flags[] = {&FlashCaptionOnOnline,  &ShowHintOnOnline,           &ShowHintOnOffline,
                     &DontShowHintOnBusy,    &PlaySoundOnOnline,          &PlaySoundOnOffline,
                     &PlaySoundOnGetMessage, &PlaySoundOnGetSystemMessage, &FlashImageOnGetMessage};
    for (int i = 0; i < 9; ++i)
        *flags[i] = s.Bool(QLatin1String(kFlags[i]));
    QString* files[] = {&OnlineSoundFile, &OfflineSoundFile, &GetMessageSoundFile, &GetSystemMessageSoundFile};
    for (int i = 0; i < 4; ++i)
        *files[i] = s.Text(QLatin1String(kSounds[i]), File);
    // With program folder "/opt/app", "Sound/ring.wav" becomes "/opt/app/Sound/ring.wav";
    // "/home/u/ring.wav" is left unchanged.
    for (QString* f : files)
        *f = CompleteSoundPath(fFolders.ProgramFolder, *f);
}

void THintAndSoundConfig::SaveHintAndSoundConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    TSection s = file.Root();
    const bool flags[] = {FlashCaptionOnOnline,  ShowHintOnOnline,           ShowHintOnOffline,
                          DontShowHintOnBusy,    PlaySoundOnOnline,          PlaySoundOnOffline,
                          PlaySoundOnGetMessage, PlaySoundOnGetSystemMessage, FlashImageOnGetMessage};
    for (int i = 0; i < 9; ++i)
        s.UpdateBool(QLatin1String(kFlags[i]), flags[i]);
    const QString files[] = {OnlineSoundFile, OfflineSoundFile, GetMessageSoundFile, GetSystemMessageSoundFile};
    for (int i = 0; i < 4; ++i)
        s.Update(QLatin1String(kSounds[i]), files[i], File);
    file.Save();
}

QString THintAndSoundConfig::CompleteSoundPath(const QString& programFolder, const QString& path)
{
    // Only the first five letters are tested, case-insensitively, so "sounds/x.wav" is completed
    // too.
    if (path.left(5).compare(QLatin1String("Sound"), Qt::CaseInsensitive) != 0)
        return path;
    QString folder = programFolder;
    // A slash is added only when missing, so "/opt/app/" and "/opt/app" both give one separator.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + path;
}

QString THintAndSoundConfig::FindSoundFile(const QString& path)
{
    const QString p = NormalisePathText(path);
    if (p.isEmpty())
        return QString();
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    // A path starting with "/" is resolved from the root, any other from "./"; each part is
    // resolved under what was found so far.
    QString found = p.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString next = TUserFolders::ResolvePath(found.isEmpty() ? QStringLiteral("./") : found, parts[i]);
        // A slash follows every part but the last: for "a/b", "a" is resolved under "./", then "b"
        // under the result plus "/".
        found = next + (i + 1 < parts.size() ? QStringLiteral("/") : QString());
    }
    // A directory or a missing file gives an empty result.
    return QFileInfo(found).isFile() ? found : QString();
}
