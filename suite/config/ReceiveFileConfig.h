#pragma once
// The user's ReceiveFileConfig.XML: where received files go, the cache folder
// and its limits, the virus scanner started after a file is received.
#include "suite/config/ConfigDocument.h"
#include "suite/config/SettingsValues.h"

class TReceiveFileConfig {
public:
    static const QString FileName;         // "ReceiveFileConfig.XML"
    static const QString ReceiveFolder;    // "我接收到的文件/"
    static const QString CacheFolder;      // "CacheFiles/"

    explicit TReceiveFileConfig(TConfigFolders folders) : fFolders(std::move(folders)) {}
    void SetFolders(const TConfigFolders& folders) { fFolders = folders; }

    QString RecvFileDir;  // with a trailing '/'
    bool UseCacheDir = false;
    QString CacheDir;
    bool LimitCacheDirSize = false;
    int MaxSize = 0;  // megabytes
    bool AudoDeleteCacheFile = false;
    int DeleteDays = 0;  // attribute Date of AudoDeleteCacheFile
    bool ScanVirus = false;
    QString ScanVirusProgram;
    bool DontUseCacheFileOnBigFile = false;
    int BigFileSize = 0;  // megabytes

    // Reads every value, then settles the folders: a receive folder that does
    // not exist becomes the user's "我接收到的文件/", a missing cache folder
    // (while the cache is used) the user's "CacheFiles/"; both are created.
    // The settled names stay in memory until the next save.
    void LoadReceiveFileConfig();
    void SaveReceiveFileConfig();

    // Starts the scanner on a received file when ScanVirus is on and the
    // program exists. The path is handed over as one argument, never through
    // a shell, so no file name can add arguments or commands. False when
    // nothing was started.
    bool StartVirusScan(const QString& receivedFile) const;

private:
    // Every value of the file, in its order.
    TSettingsValues Values();

    TConfigFolders fFolders;
};
