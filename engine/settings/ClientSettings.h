#pragma once
// The engine's settings: ClientConfig.XML, LoginHost.xml and AVSets.XML in the
// program folder, PersonalConfig.XML and the per-user folders below Users/.
// The engine holds one of these (shared, so contact records can read ShowRemark
// and their HeadImages folder) and forwards its property setters here.
// Every writer loads the file again before changing it, so changes made by
// other windows between two writes survive; files are written atomically.
#include "engine/settings/ProxySettings.h"
#include "engine/settings/UserFolders.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QDomDocument;
class QDomElement;

class TClientSettings {
public:
    static const QString ClientConfigFileName;    // "ClientConfig.XML"
    static const QString LoginHostFileName;       // "LoginHost.xml"
    static const QString AVSetsFileName;          // "AVSets.XML"
    static const QString PersonalConfigFileName;  // "PersonalConfig.XML"
    static const QString StrangersFileName;       // "Strangers.XML"
    static const QString ProxyPasswordKey;        // key text of the saved proxy password
    static const QString RunValueName;            // the log-on Run value written
    static const QStringList RunValueNames;       // every Run value name removed
    static const QString BootArgument;            // "-OSBOOT"

    // programFile: the program started at log-on (defaults to this process's file).
    explicit TClientSettings(const QString& programFolder, const QString& programFile = QString());

    TUserFolders& Folders() { return fFolders; }
    const TUserFolders& Folders() const { return fFolders; }
    const QString& ProgramFile() const { return fProgramFile; }

    // Session values that the login code sets and the login writer stores.
    QString LoginName;
    QString Password;       // plain text of the login being made
    QString SavedPassword;  // AES cipher text as stored in ClientConfig.XML
    bool PasswordSaved = false;
    std::uint8_t SavedLoginState = 1;
    QString SavedLeaveMessage;
    QStringList LoginedUsers;  // most recent last
    QString MachineKey;        // key of the saved password; see BuildMachineKey
    bool UseSavedPassword = false;
    bool SavePasswordRequested = false;
    bool ReLoggingIn = false;

    // Device choices of AVSets.XML (LoadAVSets).
    int VideoDeviceIndex = 0;
    int MicDeviceIndex = 0;
    int SpeakerDeviceIndex = 0;

    // Properties. Each setter does nothing and returns false when the value is
    // unchanged; otherwise it stores the value, writes the file part named in
    // its comment and returns true. Writers throw ESettingsError.
    bool AutoLogin() const { return fAutoLogin; }
    bool SetAutoLogin(bool value);  // ClientConfig AutoLogin
    bool AutoStart() const { return fAutoStart; }
    bool SetAutoStart(bool value);  // autostart entry, then ClientConfig AutoStart
    bool AutoConnect() const { return fAutoConnect; }
    bool SetAutoConnect(bool value);  // connection part
    int AutoConnectInterval() const { return fAutoConnectInterval; }
    bool SetAutoConnectInterval(int seconds);
    int AutoConnectTimes() const { return fAutoConnectTimes; }
    bool SetAutoConnectTimes(int times);
    bool AutoLeave() const { return fAutoLeave; }
    bool SetAutoLeave(bool value);  // PersonalConfig
    int AutoLeaveInterval() const { return fAutoLeaveInterval; }
    bool SetAutoLeaveInterval(int minutes);
    bool AutoBusy() const { return fAutoBusy; }
    bool SetAutoBusy(bool value);
    bool ShowRemark() const { return fShowRemark; }
    bool SetShowRemark(bool value);
    bool ShareCamera() const { return fShareCamera; }
    bool SetShareCamera(bool value);  // the engine also sends its capability flags
    const QString& ServerAddress() const { return fServerAddress; }
    bool SetServerAddress(const QString& value);  // compared without regard to case
    int ServerPort() const { return fServerPort; }
    bool SetServerPort(int value);
    int MainListenPort() const { return fMainListenPort; }
    bool SetMainListenPort(int value);
    bool UsePort80() const { return fUsePort80; }
    bool SetUsePort80(bool value);
    bool UsePort443() const { return fUsePort443; }
    bool SetUsePort443(bool value);
    const TProxySettings& Proxy() const { return fProxy; }
    bool SetProxy(const TProxySettings& value);

    // Reads LoginHost.xml and ClientConfig.XML; throws ESettingsError when a
    // file, element or attribute is missing or a value does not convert. A
    // damaged ClientConfig.XML is restored from the copy kept of the last one
    // that read well (ClientConfig.XML.bak).
    void LoadSettings();
    // For a LoginHost.xml or ClientConfig.XML that LoadSettings could not
    // read: sets it aside (numbered copies), writes the installed template in
    // its place and tells the user. False, with the reason, when it cannot
    // (another file, no template, a folder that cannot be written).
    bool ReplaceWithInstalledTemplate(const QString& fileName, QString* error = nullptr) const;
    void LoadLoginHost();
    void SaveLoginSettings();
    void SaveConnectionSettings();
    void SaveAutoLogin();
    void SaveAutoStart();
    void ClearSavedPassword();
    void ClearLoginHistory();
    // Writes (or removes) the log-on autostart entries; false when the
    // autostart folder cannot be written.
    bool WriteAutoStart(bool enabled) const;
    // Never fails: anything unreadable gives device 0.
    void LoadAVSets();
    // Writes the three indexes as they are (-1 included) into AVSets.XML,
    // creating the file when it is missing; nothing is written when the file
    // already holds them. True when the file was written; throws ESettingsError.
    bool SaveAVSets();
    void LoadPersonalConfig();
    void SavePersonalConfig();

    // The saved password in plain text. False, with a message, when nothing is
    // saved or the cipher text does not open under MachineKey (another machine,
    // a damaged file): the caller must not log in with, or store, an empty one.
    bool DecryptSavedPassword(QString& password, QString* error = nullptr) const;

    // The machine-bound key text: a fixed prefix, the disk serial, the processor
    // vendor and the four processor signature words in decimal.
    static QString BuildMachineKey();

    QString ClientConfigFile() const;
    QString LoginHostFile() const;
    QString AVSetsFile() const;
    QString PersonalConfigFile() const;  // in the user folder
    QString PersonalConfigTemplate() const;
    QString ClientConfigBackupFile() const;

private:
    void ReadClientConfig();
    QDomElement LoadClientConfig(QDomDocument& doc, QDomElement* second = nullptr) const;
    void SaveDocument(const QString& fileName, const QDomDocument& doc) const;
    QString EnsurePersonalConfig() const;

    TUserFolders fFolders;
    QString fProgramFile;

    bool fAutoLogin = false;
    bool fAutoStart = false;
    bool fAutoConnect = false;
    int fAutoConnectInterval = 0;
    int fAutoConnectTimes = 0;
    bool fAutoLeave = false;
    int fAutoLeaveInterval = 0;
    bool fAutoBusy = false;
    bool fShowRemark = true;
    bool fShareCamera = false;
    QString fServerAddress;
    int fServerPort = 0;
    int fMainListenPort = 0;
    bool fUsePort80 = false;
    bool fUsePort443 = false;
    TProxySettings fProxy;
};
