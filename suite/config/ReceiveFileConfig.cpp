/*
 * Reads and writes the user's ReceiveFileConfig.XML through one list that binds each element to
 * its member, so load and save cannot drift apart. After a load, a receive or cache folder that is
 * not an existing directory is replaced by a folder under the user folder, and that folder is
 * created. StartVirusScan is separate from loading and saving: it starts the configured scanner on
 * one received file.
 */
#include "suite/config/ReceiveFileConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

const QString TReceiveFileConfig::FileName = QStringLiteral("ReceiveFileConfig.XML");
const QString TReceiveFileConfig::ReceiveFolder = QStringLiteral("我接收到的文件/");
const QString TReceiveFileConfig::CacheFolder = QStringLiteral("CacheFiles/");

namespace {

// An empty path counts as missing, so an unset RecvFileDir is always replaced.
bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(NormalisePathText(path)).isDir();
}

// A folder that cannot be created is not reported here: the transfer meets it.
QString SettleFolder(const QString& userFolder, const QString& name)
{
    // Both parts end in '/' when UserFolder has its trailing '/', so the result keeps the trailing
    // '/' that RecvFileDir expects.
    const QString folder = userFolder + name;
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

TSettingsValues TReceiveFileConfig::Values()
{
    // An element named twice holds a flag in its value attribute and a number in a second
    // attribute: LimitCacheDirSize carries both the flag and MaxSize, AudoDeleteCacheFile carries
    // Date, and so on.
    return TSettingsValues()
        .Text(QStringLiteral("RecvFileDir"), RecvFileDir)
        .Bool(QStringLiteral("UseCacheDir"), UseCacheDir)
        .Text(QStringLiteral("CacheDir"), CacheDir)
        .Bool(QStringLiteral("LimitCacheDirSize"), LimitCacheDirSize)
        .Int(QStringLiteral("LimitCacheDirSize"), MaxSize, QStringLiteral("MaxSize"))
        .Bool(QStringLiteral("AudoDeleteCacheFile"), AudoDeleteCacheFile)
        .Int(QStringLiteral("AudoDeleteCacheFile"), DeleteDays, QStringLiteral("Date"))
        .Bool(QStringLiteral("ScanVirus"), ScanVirus)
        .Text(QStringLiteral("ScanVirus"), ScanVirusProgram, QStringLiteral("Program"))
        .Bool(QStringLiteral("DontUseCacheFileOnBigFile"), DontUseCacheFileOnBigFile)
        .Int(QStringLiteral("DontUseCacheFileOnBigFile"), BigFileSize, QStringLiteral("Size"));
}

void TReceiveFileConfig::LoadReceiveFileConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    Values().Read(file.Root());

    if (!FolderExists(RecvFileDir))
        RecvFileDir = SettleFolder(fFolders.UserFolder, ReceiveFolder);
    // The cache folder is settled only while UseCacheDir is on; with it off, a missing CacheDir
    // stays as it was read.
    if (!FolderExists(CacheDir) && UseCacheDir)
        CacheDir = SettleFolder(fFolders.UserFolder, CacheFolder);
}

void TReceiveFileConfig::SaveReceiveFileConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    TSection s = file.Root();
    Values().Update(s);
    file.Save();
}

bool TReceiveFileConfig::StartVirusScan(const QString& receivedFile) const
{
    const QString program = NormalisePathText(ScanVirusProgram);
    // The checks run before any process starts: scanning switched off, no program named, or no
    // program file at that path gives false.
    if (!ScanVirus || program.isEmpty() || !QFileInfo(program).isFile())
        return false;
    // The absolute path lets the scanner find the file whatever its own working directory is.
    return QProcess::startDetached(program, {QFileInfo(receivedFile).absoluteFilePath()});
}
