#include "suite/config/ReceiveFileConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

const QString TReceiveFileConfig::FileName = QStringLiteral("ReceiveFileConfig.XML");
const QString TReceiveFileConfig::ReceiveFolder = QStringLiteral("我接收到的文件/");
const QString TReceiveFileConfig::CacheFolder = QStringLiteral("CacheFiles/");

namespace {

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(NormalisePathText(path)).isDir();
}

// A folder that cannot be created is not reported here: the transfer meets it.
QString SettleFolder(const QString& userFolder, const QString& name)
{
    const QString folder = userFolder + name;
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

void TReceiveFileConfig::LoadReceiveFileConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    const TSection s = file.Root();
    RecvFileDir = s.Text(QStringLiteral("RecvFileDir"));
    UseCacheDir = s.Bool(QStringLiteral("UseCacheDir"));
    CacheDir = s.Text(QStringLiteral("CacheDir"));
    LimitCacheDirSize = s.Bool(QStringLiteral("LimitCacheDirSize"));
    MaxSize = s.Int(QStringLiteral("LimitCacheDirSize"), QStringLiteral("MaxSize"));
    AudoDeleteCacheFile = s.Bool(QStringLiteral("AudoDeleteCacheFile"));
    DeleteDays = s.Int(QStringLiteral("AudoDeleteCacheFile"), QStringLiteral("Date"));
    ScanVirus = s.Bool(QStringLiteral("ScanVirus"));
    ScanVirusProgram = s.Text(QStringLiteral("ScanVirus"), QStringLiteral("Program"));
    DontUseCacheFileOnBigFile = s.Bool(QStringLiteral("DontUseCacheFileOnBigFile"));
    BigFileSize = s.Int(QStringLiteral("DontUseCacheFileOnBigFile"), QStringLiteral("Size"));

    if (!FolderExists(RecvFileDir))
        RecvFileDir = SettleFolder(fFolders.UserFolder, ReceiveFolder);
    if (!FolderExists(CacheDir) && UseCacheDir)
        CacheDir = SettleFolder(fFolders.UserFolder, CacheFolder);
}

void TReceiveFileConfig::SaveReceiveFileConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    TSection s = file.Root();
    s.Update(QStringLiteral("RecvFileDir"), RecvFileDir);
    s.UpdateBool(QStringLiteral("UseCacheDir"), UseCacheDir);
    s.Update(QStringLiteral("CacheDir"), CacheDir);
    s.UpdateBool(QStringLiteral("LimitCacheDirSize"), LimitCacheDirSize);
    s.Update(QStringLiteral("LimitCacheDirSize"), MaxSize, QStringLiteral("MaxSize"));
    s.UpdateBool(QStringLiteral("AudoDeleteCacheFile"), AudoDeleteCacheFile);
    s.Update(QStringLiteral("AudoDeleteCacheFile"), DeleteDays, QStringLiteral("Date"));
    s.UpdateBool(QStringLiteral("ScanVirus"), ScanVirus);
    s.Update(QStringLiteral("ScanVirus"), ScanVirusProgram, QStringLiteral("Program"));
    s.UpdateBool(QStringLiteral("DontUseCacheFileOnBigFile"), DontUseCacheFileOnBigFile);
    s.Update(QStringLiteral("DontUseCacheFileOnBigFile"), BigFileSize, QStringLiteral("Size"));
    file.Save();
}

bool TReceiveFileConfig::StartVirusScan(const QString& receivedFile) const
{
    const QString program = NormalisePathText(ScanVirusProgram);
    if (!ScanVirus || program.isEmpty() || !QFileInfo(program).isFile())
        return false;
    return QProcess::startDetached(program, {QFileInfo(receivedFile).absoluteFilePath()});
}
