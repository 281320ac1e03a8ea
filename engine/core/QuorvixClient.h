#pragma once
// The messenger's client engine: owns the connection to the messaging server,
// the session state, the key material of the login key exchange and the
// contact model, speaks the server protocol and reports everything through
// its events. Created and owned by its owner (a window); main thread only.
#include "engine/core/QuorvixEvents.h"
#include "engine/core/QuorvixMessage.h"
#include "engine/core/QuorvixRoomMessage.h"
#include "engine/core/QuorvixTeamMessage.h"
#include "engine/core/RecordRegistry.h"
#include "engine/core/RequestedDownloads.h"
#include "engine/core/Timing.h"
#include "engine/protocol/FrameDispatcher.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TAutoConnectThread;
class TBlockingTCPClient;
class TBlockingTCPServer;
class TCheckStatesThread;
class TDesktopProbe;
class TConnectAndCheckTimeExpiredThread;
class TEngineThread;
class TBlockingTCPClientRecvThread;
class TClientSettings;
class TContactModel;
class TDownFile;
class TPacketWriter;
class TProxy;
class TQuorvixPtoPBox;
class TQuorvixSystemMessage;
class TSendFileRequestInfo;
struct TPtoPFileLists;
class TMediaDevices;

// A one-to-one voice or video call as the engine sees it when accepting one
// call ends the others. The call transmitters implement it and register in
// AudioCalls / VideoCalls.
class ICallSession {
public:
    virtual ~ICallSession() = default;
    virtual QString CallLoginName() const = 0;
    virtual bool IsOwnRequest() const = 0;  // the user asked for this call
    virtual bool IsAccepted() const = 0;
    virtual void StopCall() = 0;
    virtual void CancelCall() = 0;  // an own request not yet answered
    virtual void RefuseCall() = 0;  // an incoming request not yet answered
    // Ends the call's threads and devices without a word to the peer: the
    // engine is going, and nothing of the call may outlive its connection.
    virtual void ReleaseCall() = 0;
};

class TQuorvixClient : public QObject {
    Q_OBJECT
public:
    // programFolder: where ClientConfig.XML and the Users folder live (the
    // program's folder when empty). Reads LoginHost.xml and ClientConfig.XML
    // once; one that cannot be read is set aside for the installed template.
    // Throws "读取配置信息失败" when even that cannot be read.
    explicit TQuorvixClient(QObject* AOwner, const QString& programFolder = QString(),
                            const Timing& timing = Timing());
    ~TQuorvixClient() override;

    // ---- Properties ----
    uint32_t InternalVersion = 0;
    QString Password() const;
    void SetPassword(const QString& value);

    bool AutoLogin() const;
    void SetAutoLogin(bool value);
    bool AutoStart() const;
    void SetAutoStart(bool value);
    bool AutoConnect() const;
    void SetAutoConnect(bool value);
    int AutoConnectInterval() const;
    void SetAutoConnectInterval(int seconds);
    int AutoConnectTimes() const;
    void SetAutoConnectTimes(int times);
    bool AutoLeave() const;
    void SetAutoLeave(bool value);
    int AutoLeaveInterval() const;
    void SetAutoLeaveInterval(int minutes);
    bool AutoBusy() const;
    void SetAutoBusy(bool value);
    // Holds automatic busy off while a screen capture covers the screen,
    // without touching the stored option; suspensions nest.
    void SuspendAutoBusy() { ++fAutoBusySuspended; }
    void ResumeAutoBusy() { if (fAutoBusySuspended > 0) --fAutoBusySuspended; }
    bool AutoBusySuspended() const { return fAutoBusySuspended > 0; }
    bool ShowRemark() const;
    void SetShowRemark(bool value);
    bool ShareCamera() const;
    void SetShareCamera(bool value);
    QString ServerAddress() const;
    void SetServerAddress(const QString& value);
    int ServerPort() const;
    void SetServerPort(int value);
    int MainListenPort() const;
    void SetMainListenPort(int value);
    bool UsePort80() const;
    void SetUsePort80(bool value);
    bool UsePort443() const;
    void SetUsePort443(bool value);
    TProxy* Proxy() const;
    bool Connected() const;
    std::shared_ptr<TQuorvixUser> Myself() const;

    // Every time-out and period of this engine; tests shrink it.
    Timing& Times() { return fTiming; }
    TClientSettings& Settings() const { return *fSettings; }
    const std::shared_ptr<TClientSettings>& SharedSettings() const { return fSettings; }
    TContactModel& Model() const { return *fModel; }
    TBlockingTCPClient& ServerConnection() const { return *fConnection; }
    TFrameDispatcher& Dispatcher() { return fDispatcher; }

    // ---- Session state ----
    bool LoggedIn() const { return fLoggedIn; }
    bool LoggingIn() const { return fLoggingIn; }
    bool Registering() const { return fRegistering; }
    QString LoginName() const;
    QString LoginedUserName() const;
    std::shared_ptr<TQuorvixUser> LoginedUser() const;
    const QString& RSAPrivateExponent() const { return fRSAPrivateExponent; }
    const QString& RSAModulus() const { return fRSAModulus; }
    const QString& RSAPublicExponent() const { return fRSAPublicExponent; }
    const QString& SessionKey() const { return fSessionKey; }
    const QString& ServerExponent() const { return fServerExponent; }
    const QString& ServerModulus() const { return fServerModulus; }
    uint8_t ServerMode() const { return fServerMode; }
    uint32_t ServerUDPPort() const { return fServerUDPPort; }
    bool HasCamera() const { return fHasCamera; }
    bool HasMicrophone() const { return fHasMicrophone; }
    uint32_t LastSendTick() const { return fLastSendTick; }
    uint32_t LastReceiveTick() const { return fLastReceiveTick; }
    // Why the server connection was last ended by a frame that broke the
    // format (empty when it never was).
    QString LastProtocolError() const { return fLastProtocolError; }

    // ---- Operations ----
    std::shared_ptr<TQuorvixUser> GetUser(const QString& ALoginName, bool AAddStranger);
    // The record of the login for the windows: null unless logged in and
    // connected; else the friend, blacklisted or stranger record, or one of
    // the other-users cache (created there).
    std::shared_ptr<TQuorvixUser> FindUser(const QString& ALoginName);
    // The test the windows make before they read or change account data; the
    // request methods raise "必须先登录" when it fails.
    bool IsLoggedIn() const { return fLoggedIn && Connected(); }
    // Refuses with "必须先登录" unless logged in and connected.
    void RemoveStranger(const QString& ALoginName);
    void LoadLanguage(const QString& AIniFileName);
    void DetectAVDevices();

    // Opens the server connection with its receive thread (blocking; the
    // connect thread runs it). The hello that follows drives the login.
    void ConnectServer();
    void DisconnectServer();
    // Sends one frame on the server connection with a single send call.
    void SendFrame(const TPacketWriter& frame);
    // The guard of every request method: "必须先登录" unless logged in and connected.
    void CheckLoggedIn() const;

    // Builders whose bodies this engine needs for its own life cycle.
    void SendLoginRequest();
    void SendSessionKey();
    void SendCapabilities();
    void SendHeartbeat();

    // Pending and received message records (main thread only).
    TRecordRegistry<TQuorvixMessage> PendingMessages;
    TRecordRegistry<TQuorvixMessage> ReceivedMessages;
    // The id of a new chat message: the tick count, but always above the last
    // one given and not held by a pending message. A receiver knows a message
    // by its sender, time (to the millisecond) and id, so an id given again
    // in the same millisecond would make a new message look like a duplicate.
    uint32_t NewChatMessageID();
    TRecordRegistry<TQuorvixTeamMessage> PendingTeamMessages;
    TRecordRegistry<TQuorvixRoomMessage> PendingRoomMessages;
    TRecordRegistry<TQuorvixPtoPBox> PtoPBoxes;
    TRecordRegistry<TSendFileRequestInfo> ReceivedFileRequests;
    // Live one-to-one calls, oldest first.
    std::vector<std::shared_ptr<ICallSession>> AudioCalls;
    std::vector<std::shared_ptr<ICallSession>> VideoCalls;

    // A message id for a new record of the registry: the tick count, taken
    // again after a pause while the registry already holds it.
    template <class T>
    uint32_t NewMessageID(const TRecordRegistry<T>& registry) const
    {
        return registry.NewMessageID(fTiming.MessageIDRetryDelay);
    }

    // ---- Events ----
    TAttendResultEvent OnAttendResutlt;  // 1: reply 0xE6 to a follow request
    TCancleAttendResultEvent OnCancleAttendResult;  // 2: reply 0xE7 to a stop-following request
    TModifyRemarkTeamNameResultEvent OnModifyRemarkTeamNameResult;  // 3: reply 0xE9 to a team name-card change
    TQuorvixLoginResultEvent OnLoginResult;  // 4: login result 0x03
    TQuorvixRegResultEvent OnRegResult;  // 5: registration result 0x0C; `OnLoginStateChanged` follows
    TNotifyEvent OnGettedRegisterCodeImage;  // 6: registration code picture 0x96 arrived
    // 7: the logging-in, logged-in or reconnecting state changed; also after the friend list
    TNotifyEvent OnLoginStateChanged;
    TNotifyEvent OnGettedFriendList;  // 8: friend list 0x05 processed
    TNotifyEvent OnGettedBlacklists;  // 9: blacklist 0x21 processed
    TQuorvixUserInformationReadyEvent OnUserInformationReady;  // 10: a contact record was created or updated; only while the own user record exists
    TQuorvixBeDroppedEvent OnBeDropped;  // 11: the server dropped the login, 0x0A
    TQuorvixLoginFailedEvent OnLoginFailed;  // 12: connecting or logging in failed
    TQuorvixRegFailedEvent OnRegFailed;  // 13: connecting for or sending a registration failed
    TQuorvixSearchResultEvent OnSearchResult;  // 14: user search result 0x0E
    TQuorvixAddFriendRequestEvent OnAddFriendRequest;  // 15: someone asks to add the user, 0x0F
    TQuorvixAddFriendResponseEvent OnAddFriendResponse;  // 16: answer to the user's friend request, 0x10
    TQuorvixHeadImageReadyEvent OnHeadImageReady;  // 17: a contact's head image is available locally
    TQuorvixChangePasswordResultEvent OnChangePasswordResult;  // 18: reply 0x1A to a password change
    TQuorvixReConnectExecuteEvent OnReConnectExecute;  // 19: once a second while an automatic reconnect counts down
    // 20: a contact left the friends, strangers or blacklist; the engine then deletes the contact's cache files
    TQuorvixRemovedUserEvent OnRemovedUser;
    TQuorvixAddedBlacklistsEvent OnAddedBlacklists;  // 21: a login was put on the blacklist, 0x22
    TQuorvixGetWebTabsEvent OnGetWebTabs;  // 22: web tab list 0x28
    TQuorvixDownloadFileEvent OnDownloadFile;  // 23: a file pushed by the server finished downloading
    TQuorvixUserInformationReadyEvent OnUserExInformationReady;  // 24: a contact's extended profile 0x2A arrived
    TQuorvixUserInformationReadyEvent OnUserExInformationChanged;  // 25: never raised
    TQuorvixReceivedMessageEvent OnReceivedMessage;  // 26: a new one-to-one message arrived, 0x3A
    TQuorvixSendMessageFailedEvent OnSendMessageFailed;  // 27: a sent message was given up unacknowledged
    TQuorvixSendedMessageEvent OnSendedMessage;  // 28: the user's message was queued for sending
    TNotifyEvent OnDisconnected;  // 29: the server connection ended
    TQuorvixGettedSendFileRequestEvent OnGettedSendFileRequest;  // 30: a contact offers a file, 0x3D
    TQuorvixGettedLeaveFileMessageEvent OnGettedLeaveFileMessage;  // 31: an offline file waits on the file server, 0xC7
    TQuorvixGettedLeaveFileRequestEvent OnGettedLeaveFileRequest;  // 32: offline-file offer 0x97
    TQuorvixGettedLeaveFileUploadIPPortEvent OnGettedLeaveFileUploadIPPort;  // 33: the offline-file upload server, 0x61
    TQuorvixSendedSendFileRequestEvent OnSendedSendFileRequest;  // 34: the user's file offer was sent
    TQuorvixCancelSendFileEvent OnCancelSendFile;  // 35: the peer cancelled a file transfer, 0x3F
    TQuorvixPleaseSendFaceToMeEvent OnPleaseSendFaceToMe;  // 36: a contact asks for a face image, 0x45
    TQuorvixInputtingEvent OnInputting;  // 37: typing notice 0x46
    TQuorvixSendedAudioTransmiteRequestEvent OnSendedAudioTransmiteRequest;  // 38: the user's voice call request was sent
    TQuorvixGettedAudioTransmiteRequestEvent OnGettedAudioTransmiteRequest;  // 39: a contact requests a voice call, 0x47
    TQuorvixGettedAudioTransmiteResponseEvent OnGettedAudioTransmiteResponse;  // 40: answer to a voice call request; see Algorithms
    TQuorvixGettedCancelAudioTransmiteEvent OnGettedCancelAudioTransmite;  // 41: a voice call request was cancelled
    TQuorvixGettedStopAudioTransmiteEvent OnGettedStopAudioTransmite;  // 42: a voice call ended
    TQuorvixGettedAudioTransmiteConnecttedEvent OnGettedAudioTransmiteConnectted;  // 43: a voice call is connected
    TQuorvixCalculatedWaveInVolumeEvent OnCalculatedWaveInVolume;  // 44: microphone level of a call
    TQuorvixCalculatedWaveOutVolumeEvent OnCalculatedWaveOutVolume;  // 45: playback level of a call
    TQuorvixCalculatedWaveInVolumeEvent OnRoomCalculatedWaveInVolume;  // 46: microphone level in a room
    TQuorvixCalculatedWaveOutVolumeEvent OnRoomCalculatedWaveOutVolume;  // 47: never raised
    TQuorvixSendedVideoTransmiteRequestEvent OnSendedVideoTransmiteRequest;  // 48: the user's video call request was sent
    TQuorvixGettedVideoTransmiteRequestEvent OnGettedVideoTransmiteRequest;  // 49: a contact requests a video call, 0x4D
    TQuorvixGettedVideoTransmiteResponseEvent OnGettedVideoTransmiteResponse;  // 50: answer to a video call request; see Algorithms
    TQuorvixGettedCancelVideoTransmiteEvent OnGettedCancelVideoTransmite;  // 51: a video call request was cancelled
    TQuorvixGettedStopVideoTransmiteEvent OnGettedStopVideoTransmite;  // 52: a video call ended
    TQuorvixGettedVideoTransmiteConnecttedEvent OnGettedVideoTransmiteConnectted;  // 53: a video call is connected
    TQuorvixReceivedVideoImageEvent OnReceivedVideoImage;  // 54: a decoded frame of a video call
    TQuorvixCapturedVideoImageEvent OnCapturedVideoImage;  // 55: the own camera's newest picture of a video call (main thread)
    TQuorvixRoomReceivedVideoImageEvent OnRoomReceivedVideoImage;  // 56: never raised
    TQuorvixRoomCapturedVideoImageEvent OnRoomCapturedVideoImage;  // 57: never raised
    TQuorvixCreateTeamResultEvent OnCreateTeamResult;  // 58: team creation result 0x73
    TQuorvixCanCreateTeamsEvent OnCanCreateTeams;  // 59: notice 0x88
    TQuorvixTeamInfoReadyEvent OnTeamInfoReady;  // 60: a team record was filled or changed
    TQuorvixJoinedTeamEvent OnJoinedTeam;  // 61: information arrived for a team not yet in the team list
    TQuorvixTeamDisbandedEvent OnTeamDisbanded;  // 62: a team was disbanded, 0x78
    TQuorvixTeamQuittedEvent OnTeamQuitted;  // 63: the user left or was removed from a team
    TQuorvixSearchTeamResultEvent OnSearchTeamResult;  // 64: team search result 0x7E
    TQuorvixJoinTeamRequestEvent OnJoinTeamRequest;  // 65: someone asks to join a team, 0x7F
    TQuorvixJoinTeamResponseEvent OnJoinTeamResponse;  // 66: answer to the user's join request, 0x80
    TQuorvixSendedTeamMessageEvent OnSendedTeamMessage;  // 67: the user's team message was queued; only while its team is in the team list
    TQuorvixSendedRoomMessageEvent OnSendedRoomMessage;  // 68: the user's room message was queued
    TQuorvixReceivedTeamMessageEvent OnReceivedTeamMessage;  // 69: a team message arrived, 0x82; only while its team is in the team list
    TQuorvixReceivedRoomMessageEvent OnReceivedRoomMessage;  // 70: a room message arrived, 0xB4
    // 71: a team message stayed unacknowledged for 60 s; only while its team is in the team list
    TQuorvixSendTeamMessageFailedEvent OnSendTeamMessageFailed;
    TQuorvixSendRoomMessageFailedEvent OnSendRoomMessageFailed;  // 72: a room message stayed unacknowledged for 60 s
    TQuorvixPleaseUploadTeamFaceEvent OnPleaseUploadTeamFace;  // 73: the server asks for a team face, 0x83; see Algorithms
    TQuorvixDownloadTeamFaceEvent OnDownloadTeamFace;  // 74: a team face finished downloading, from the server's relay or from the web
    TNotifyEvent OnReceivedAdversement;  // 75: advertisement settings 0x92 stored in the engine
    TQuorvixReceivedSystemMessageEvent OnReceivedSystemMessage;  // 76: system message 0x91
    TQuorvixShakeWindowEvent OnShakeWindow;  // 77: nudge 0xA0
    TQuorvixReceivedCustomMessageEvent OnReceivedCustomMessage;  // 78: custom message 0xFE
    TQuorvixGetDBProcedureResultEvent OnGetDBProcedureResult;  // 79: stored-procedure result 0xFF
    TQuorvixGetRoomInfoEvent OnGetRoomInfo;  // 80: room information 0xB3
    TQuorvixComeInRoomResultEvent OnComeInRoomResult;  // 81: answer 0xB0 to entering a room
    TQuorvixMyComeInRoomEvent OnMyComeInRoom;  // 82: a member entered the room, 0xB1
    TQuorvixMyComeOutRoomEvent OnMyComeOutRoom;  // 83: a member left the room, 0xB2
    TQuorvixCanRoomTaxisEvent OnCanRoomTaxis;  // 84: a member joined the microphone queue, 0xB5
    TQuorvixCanRoomTransferEvent OnCanRoomTransfer;  // 85: a member got the microphone, 0xB6
    TQuorvixRoomErrorCodeEvent OnRoomErrorCode;  // 86: room error 0xB8
    TQuorvixDropTaxisEvent OnDropTaxis;  // 87: a member left the microphone queue, 0xB9
    TQuorvixRoomInviteEvent OnRoomInvite;  // 88: room invitation 0xE0
    TQuorvixRoomRejectEvent OnRoomReject;  // 89: an invitation was declined, 0xE5
    TQuorvixAddFriendOKEvent OnAddFriendOK;  // 90: a friend was added, 0xC1; only while the own user record exists
    TQuorvixDelFriendOKEvent OnDelFriendOK;  // 91: a friend was deleted, 0xC2; only while the own user record exists
    TQuorvixMoveFriendOKEvent OnMoveFriendOK;  // 92: a friend moved to another group, 0xC3; only while the own user record exists
    TQuorvixAddGroupOKEvent OnAddGroupOK;  // 93: a group was added, 0xC4; only while the own user record exists
    TQuorvixDelGroupOKEvent OnDelGroupOK;  // 94: a group was deleted, 0xC5; only while the own user record exists
    TQuorvixChangeGroupOKEvent OnChangeGroupOK;  // 95: a group got a new name, 0xC6; only while the own user record exists

    // ---- Firing operations: handlers and transmitters raise events only
    // through these; each returns at once when no handler is assigned. ----
    void DoAttendResutlt(QObject* Sender, const QString& ALoginName, uint8_t AResult);
    void DoCancleAttendResult(QObject* Sender, const QString& ALoginName, uint8_t AResult);
    void DoModifyRemarkTeamNameResult(QObject* Sender, int ATeamID, const QString& ALoginName, const QString& ARemarkName, uint8_t AResult);
    void DoLoginResult(TQuorvixLoginResultType LoginResultType, const QString& ResultMessage);
    void DoRegResult(const QString& ALoginName, TQuorvixRegResultType RegResultType, const QString& ResultMessage);
    void DoGettedRegisterCodeImage();
    void DoLoginStateChanged();
    void DoGettedFriendList();
    void DoGettedBlacklists();
    void DoUserInformationReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser);
    void DoBeDropped(const QString& Excuse);
    void DoLoginFailed(const std::exception& E);
    void DoRegFailed(const std::exception& E);
    void DoSearchResult(int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchResultRecord>& SearchResultRecords);
    void DoAddFriendRequest(const QString& ALoginName, const QString& ATag);
    void DoAddFriendResponse(const QString& ALoginName, const QString& ATag, bool AAcceptted);
    void DoHeadImageReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser);
    void DoChangePasswordResult(bool APassChanged, const QString& ANewPassword);
    void DoReConnectExecute(int ASeconds);
    void DoRemovedUser(const QString& ALoginName);
    void DoAddedBlacklists(const QString& ALoginName);
    void DoGetWebTabs(int ATabCount, const std::vector<TWebTabRecord>& WebTabRecords);
    void DoDownloadFile(const QString& AFileName);
    void DoUserExInformationReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser);
    void DoReceivedMessage(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage);
    void DoSendMessageFailed(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage);
    void DoSendedMessage(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage);
    void DoDisconnected();
    void DoGettedSendFileRequest(const std::shared_ptr<TSendFileRequestInfo>& SendFileRequestInfo);
    void DoGettedLeaveFileMessage(const QString& ALoginName, const QString& AFileName, int64_t AFileSize, int AOppositeID, const QString& AIP, int APort);
    void DoGettedLeaveFileRequest(const QString& ALoginName, const std::shared_ptr<TLeaveFileTransmitter>& ATransmit, int AID);
    void DoGettedLeaveFileUploadIPPort(const QString& AIP, int APort);
    void DoSendedSendFileRequest(const std::shared_ptr<TPtoPFileTransmitter>& FileTransmitter);
    void DoCancelSendFile(const QString& ALoginName, uint32_t AOppositeID);
    void DoPleaseSendFaceToMe(const QString& ALoginName, const QString& AFaceMD5Code);
    void DoInputting(const QString& ALoginName, bool AInputting);
    void DoSendedAudioTransmiteRequest(const QString& ALoginName);
    void DoGettedAudioTransmiteRequest(const QString& ALoginName);
    void DoGettedAudioTransmiteResponse(const QString& ALoginName, bool AAcceptted);
    void DoGettedCancelAudioTransmite(const QString& ALoginName);
    void DoGettedStopAudioTransmite(const QString& ALoginName, bool AIsStopper);
    void DoGettedAudioTransmiteConnectted(const QString& ALoginName);
    void DoCalculatedWaveInVolume(const QString& ALoginName, int AVolume);
    void DoCalculatedWaveOutVolume(const QString& ALoginName, int AVolume);
    void DoRoomCalculatedWaveInVolume(const QString& ALoginName, int AVolume);
    void DoSendedVideoTransmiteRequest(const QString& ALoginName);
    void DoGettedVideoTransmiteRequest(const QString& ALoginName);
    void DoGettedVideoTransmiteResponse(const QString& ALoginName, bool AAcceptted);
    void DoGettedCancelVideoTransmite(const QString& ALoginName);
    void DoGettedStopVideoTransmite(const QString& ALoginName, bool AIsStopper);
    void DoGettedVideoTransmiteConnectted(const QString& ALoginName, bool ASendBigBmp, bool ARecvBigBmp);
    void DoReceivedVideoImage(const QString& ALoginName, const QImage& ABitmap);
    void DoCapturedVideoImage(const QString& ALoginName, const QImage& ABitmap);
    void DoCreateTeamResult(const QString& ATeamCaption, bool ACreated, int ATeamID, const QString& AFailingCause);
    void DoCanCreateTeams(const QString& ATeamCaption);
    void DoTeamInfoReady(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam);
    void DoJoinedTeam(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam);
    void DoTeamDisbanded(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam);
    void DoTeamQuitted(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName);
    void DoSearchTeamResult(int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchTeamResultRecord>& SearchTeamResultRecords);
    void DoJoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName, const QString& ATag);
    void DoJoinTeamResponse(int ATeamID, const QString& ALoginName, const QString& ATag, bool AAcceptted);
    void DoSendedTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage);
    void DoSendedRoomMessage(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage);
    void DoReceivedTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage);
    void DoReceivedRoomMessage(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage);
    void DoSendTeamMessageFailed(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage);
    void DoSendRoomMessageFailed(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage);
    // Asks the handler for the local file of the face; uploads it when it exists.
    void DoPleaseUploadTeamFace(const QString& MD5String);
    void DoDownloadTeamFace(const QString& AFileName);
    void DoReceivedAdversement();
    void DoReceivedSystemMessage(const std::shared_ptr<TQuorvixSystemMessage>& ASystemMessage);
    void DoShakeWindow(const QString& ALoginName);
    void DoReceivedCustomMessage(const QString& AContent);
    void DoGetDBProcedureResult(const QString& DBProcedureName, const QString& ArgIn, const QString& ArgOut);
    void DoGetRoomInfo(const std::shared_ptr<TRoom>& ARoom);
    void DoComeInRoomResult(int AResult);
    void DoMyComeInRoom(const QString& ALoginName, int16_t AIsManager);
    void DoMyComeOutRoom(const QString& ALoginName, int16_t AIsManager);
    void DoCanRoomTaxis(const QString& ALoginName);
    void DoCanRoomTransfer(const QString& ALoginName, int16_t ATimeLong, int16_t ANumber, const QString& ARemoteAddress, int ARemotePort);
    void DoRoomErrorCode(int16_t AErrorCode);
    void DoDropTaxis(const QString& ALoginName);
    void DoRoomInvite(const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword);
    void DoRoomReject(const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword);
    void DoAddFriendOK(const std::shared_ptr<TQuorvixUser>& QuorvixUser);
    void DoDelFriendOK(const QString& AGroupID, const QString& ALoginName);
    void DoMoveFriendOK(const QString& AOldGroupID, const QString& ANewGroupID, const QString& ALoginName);
    void DoAddGroupOK(const QString& AGroupID, const QString& AGroupName);
    void DoDelGroupOK(const QString& AGroupID);
    void DoChangeGroupOK(const QString& AGroupID, const QString& AGroupName);

    // What a handler of OnPleaseUploadTeamFace's upload turns into: set by
    // the team-face transfer code; without it no upload can start.
    std::function<void(const QString& AFileName)> StartTeamFaceUpload;

    // Internal state that handlers of other files set.
    void SetLoggingIn(bool value) { fLoggingIn = value; }
    void SetLoggedIn(bool value) { fLoggedIn = value; }
    void SetRegistering(bool value) { fRegistering = value; }
    uint8_t PendingAction = 0;  // what the hello triggers: 0 login, 1 registration
    // State and status text sent with the next login request.
    uint8_t LoginState() const { return fLoginState; }
    QString LeaveMessage() const { return fLeaveMessage; }
    void SetLoginState(uint8_t state, const QString& leaveMessage);

    // --- teams, team messages and rooms ---
    // Team requests refuse with "必须先登录" unless logged in and connected;
    // ModifyRemarkTeamName and RequestTeamInfo send without that test.
    void CreateTeam(const QString& ACaption, const QString& ACallBoard, const QString& AIntro,
                    const QStringList& AMembers, bool ATemporary, uint8_t AValidate);
    void DisbandTeam(int32_t ATeamID);
    void QuitTeam(int32_t ATeamID);
    void ModifyTeamInfo(int32_t ATeamID, const QString& ACaption, const QString& ACallBoard, const QString& AIntro,
                        uint8_t AValidate);
    void SetTeamMembers(int32_t ATeamID, const QStringList& ALogins);
    void SetTeamManagers(int32_t ATeamID, const QStringList& ALogins);
    // ASearchType: 0 number, 1 name, 2 introduction, 3 creator; AMatch: 0 exact, 1 partial.
    void SearchTeams(uint8_t ASearchType, const QString& AKeyword, uint8_t AMatch, int32_t APageIndex);
    void JoinTeam(int32_t ATeamID, const QString& AMessage);
    void ResponseJoinTeam(int32_t ATeamID, const QString& ALoginName, bool AAccepted, const QString& AReason);
    void ModifyRemarkTeamName(int32_t ATeamID, const QString& ALoginName, const QString& ARemarkName);
    void RequestTeamInfo(int32_t ATeamID);
    void SendTeamMessage(int32_t ATeamID, const QString& AFont, const QString& AText);
    std::shared_ptr<TQuorvixTeam> FindTeam(int32_t ATeamID) const;
    // Rooms: no login test; the room window drives them.
    void ComeInRoom(const QString& ARoomCode, const QString& APassword);
    void ComeOutRoom(const QString& ARoomCode);
    // AToLoginName empty: to everyone in the room.
    void SendRoomMessage(const QString& ARoomCode, const QString& AFont, const QString& AText,
                         const QString& AToLoginName);
    void RequestRoomTaxis();
    void SendRoomCheck();
    void DropRoomTaxis();
    void ModifyRoomSetting(const QString& ARoomCode, const QString& AAffice, const QString& APublicTalk,
                           const QString& APrivateTalk, const QString& AOpenState, const QString& ANote,
                           const QString& AName, int32_t AMaxMemberCount, int32_t ATaxisMinutes,
                           const QString& APassword);
    void RoomInvite(const QString& ARoomCode, const QString& ALoginName);
    void RoomReject(const QString& ARoomCode, const QString& ALoginName);

    // --- contacts and account services ---
    // Contact information (requests with a login test refuse with "必须先登录").
    void ModifyRemark(const QString& ALoginName, const QString& ARemark);
    void ModifyRemarkTel(const QString& ALoginName, const QString& ARemarkTel);
    void ModifyRemarkMobile(const QString& ALoginName, const QString& ARemarkMobile);
    void RequestUserExInformation(const QString& ALoginName);
    void ModifyMyExInformation(const QString& ATrueName, const QString& ACompany, const QString& ABranch,
                               const QString& ADuty, const QString& ACalling, const QString& ACountry,
                               const QString& AProvince, const QString& ACity, const QString& ATel,
                               const QString& AMobile, const QString& AEmail, const QString& APost,
                               const QString& AAddress, const QString& AURL, const QString& AIntro,
                               uint8_t ASex, uint8_t ASecret, const QString& AValidateType);
    void ModifyNameAndWatchword(const QString& ADisplayName, const QString& AWatchword);
    void ClearHeadImage();
    void DownloadHeadImage(const QString& ALoginName);
    // Search, friend requests, blacklist and groups.
    void SearchUsers(uint8_t AType, const QString& AKey, uint8_t AMatchMode, int32_t APageIndex, uint8_t ASex);
    void AddFriend(const QString& AGroupID, const QString& ALoginName, const QString& ATag, bool AFlag);
    void ResponseAddFriend(const QString& AGroupID, const QString& ALoginName, const QString& AReason, bool AAccepted);
    void AddToBlacklist(const QString& ALoginName);
    void RemoveFromBlacklist(const QString& ALoginName);
    void DeleteFriend(const QString& AGroupID, const QString& ALoginName);
    void MoveFriend(const QString& AOldGroupID, const QString& ANewGroupID, const QString& ALoginName);
    void AddGroup(const QString& AGroupName);
    void DeleteGroup(const QString& AGroupID);
    void RenameGroup(const QString& AGroupID, const QString& AGroupName);
    void FinishLeaveFile(int32_t AID);
    // Account and service commands.
    void RequestUserInformation(const QString& ALoginName, bool AFlag);
    // Sends 0x19 with the old password's digest and the new password; 0x1A answers.
    void ChangePassword(const QString& AOldPassword, const QString& ANewPassword);
    void ChangeMyState(uint8_t AState, const QString& AStatusText);
    void RequestLeaveFileDownload(int32_t AID);
    void RequestLeaveFiles();
    void Attend(const QString& ALoginName);
    void CancelAttend(const QString& ALoginName);
    void SendUserInformationRequest(const QString& ALoginName, bool AFlag);
    void SendChangeState(uint8_t AState, const QString& AStatusText);
    void SendRegisterRequest();
    void RequestDownloadFile(const QString& AFileName);
    // Registration: connects with PendingAction 1; the server answers the
    // hello with a code (OnGettedRegisterCodeImage), then SubmitRegistration
    // sends the new account with the code the user read; 0x0C brings the result.
    void Register();
    void SubmitRegistration(const QString& ALoginName, const QString& APassword, const QString& ADisplayName,
                            const QString& ACode);
    bool RegCodeReceived = false;
    bool RegCodeIsText = false;
    QString RegCodeText;
    QByteArray RegCodeImage;
    // An automatic busy or leave was sent; the server's confirmation copies it
    // into AutoStateActive, which a state the user picks clears again.
    bool AutoStatePending = false;
    bool AutoStateActive = false;
    // What the automatic states ask of the desktop (tests put their own).
    void SetDesktopProbe(std::unique_ptr<TDesktopProbe> probe);
    QStringList FollowerList;  // who follows the own user's comments
    QStringList FollowedList;  // whose comments the own user follows
    // Advertisement settings (0x92); the windows read them on OnReceivedAdversement.
    bool MainAdVisible = false;
    int16_t MainAdHeight = 0;
    QString MainAdUrl;
    bool ChatAdVisible = false;
    int16_t ChatAdHeight = 0;
    QString ChatAdUrl;
    bool WebSearchVisible = false;
    QString WebSearchUrl;
    QString WebSearchHint;
    // The most friend requesters and other-user records kept; the oldest go first.
    static constexpr int MaxAddFriendRequesters = 256;
    // Head images fetched for a hash that did not match: not fetched again until the hash changes.
    int HeadImageDownloadsStarted() const { return fHeadImageDownloadsStarted; }

    // ---- Login, logout, supervision and automatic reconnection ----
    // Refusals are raised to the caller; connect failures and time-outs
    // arrive through OnLoginFailed.
    void Login(const QString& ALoginName, const QString& APassword, uint8_t ALoginState,
               const QString& ALeaveMessage, bool ASavePassword);
    void LoginWithSavedPassword();
    void ReLogin();
    void CancelLogin();
    void Logout();
    bool IsAutoReconnecting() const;
    void StopAutoReconnect();
    bool FreshSession() const { return fFreshSession; }
    QString HeadImageServerURL;  // from the login result
    QString FaceServerURL;
    // Peer-to-peer listeners of the session, keyed by the decimal port.
    TKeyedList<TBlockingTCPServer> Listeners;
    // Records of the last friend list that could not be read and were skipped.
    int SkippedFriendRecords() const { return fSkippedFriendRecords; }
    // What the engine's threads read and call (the calls on the main thread).
    bool LoginOrRegistrationPending() const { return fLoggingIn || fRegistering; }
    bool HasConnectThread() const { return bool(fConnectThread); }
    const std::shared_ptr<TConnectAndCheckTimeExpiredThread>& ConnectThreadRef() const { return fConnectThread; }
    const std::shared_ptr<TCheckStatesThread>& CheckStatesThreadRef() const { return fCheckStatesThread; }
    const std::shared_ptr<TAutoConnectThread>& AutoConnectThreadRef() const { return fAutoConnectThread; }
    void ReportConnectFailure(TConnectAndCheckTimeExpiredThread* thread, const std::exception& E);
    void AbandonConnectThread();
    void AutoConnectGaveUp();
    void CheckHeartbeat(TCheckStatesThread& thread);
    void CheckAutoState(TCheckStatesThread& thread);
    void CheckPendingMessages();

    // --- one-to-one chat and peer channels ---
    // Handlers of the chat packets, from the server and from a peer channel's
    // direct link alike (the channel passes its engine).
    static void ProcessChatMessage(TPacketReader& Body, TQuorvixClient* Client, bool FromServer);
    // An acknowledgement clears only a message to the user it came from: the
    // peer of the link (LinkPeer), or from the server (LinkPeer empty) the
    // login the server puts in the first field.
    static void ProcessChatMessageAck(TPacketReader& Body, TQuorvixClient* Client, const QString& LinkPeer);
    static void ProcessInputting(TPacketReader& Body, TQuorvixClient* Client);
    static void ProcessShakeWindow(TPacketReader& Body, TQuorvixClient* Client);
    // Asks a contact for a face image (32-character MD5 text); "必须先登录" unless logged in.
    void RequestFace(const QString& ALoginName, const QString& AFaceMD5Code);
    void SendPleaseSendFace(const QString& ALoginName, const QString& AFaceMD5Code);
    // One keep-alive step for every channel, the last first.
    void KeepPeerChannelsAlive();
    // Ends every channel, the last first, and empties the registry.
    void FreePtoPBoxes();
    // Received messages kept per engine to spot a second delivery: at most
    // Times().ReceivedMessagesLimit, the oldest dropped first.
    void InstallChatHandlers();
    void CheckPendingChatMessages(uint32_t now);

    // --- relayed transfers and offline files ---
    // Uploads the user's own head image; "必须先登录" unless logged in, and the
    // image's own refusals (type, size) reach the caller.
    void UploadHeadImage(const QString& FileName);
    // 0x60: asks where to leave an offline file (no login test); 0x61 answers
    // through OnGettedLeaveFileUploadIPPort.
    void RequestLeaveFileServer();
    // 0x86: asks the server for a team face by its file name (no login test).
    void SendTeamFaceRequest(const QString& FileName);
    // Frees the transmitters on the server connection that handled no packet
    // for Times().IdleTransmitterTimeout (the supervision calls it).
    void FreeIdleTransmitters();
    // Frees every transmitter on the server connection (logout, disconnect).
    void FreeTransmitters();

    // --- peer-to-peer file transfer ---
    // Offers a file to a contact (no login test); nothing for a blacklisted
    // one; "已存在一个相同的文件传输任务" when the same file goes there already.
    void SendFile(bool ResumeEnabled, const QString& SaveFolder, const QString& LoginName, const QString& FileName,
                  uint8_t Kind);
    // 0x65: asks for the file-relay server of a transfer to the login.
    void RequestFileServer(const QString& LoginName);
    TPtoPFileLists& FileTransferLists();
    // Ends every fast-stream transfer of the engine (logout, disconnect, destruction).
    void FreeFastStreams();
    void InstallFileTransferHandlers();
    void ProcessFileServerAddress(TPacketReader& body);
    std::shared_ptr<TPtoPFileLists> fFileTransfers;

    // --- one-to-one voice and video calls ---
    // Requests refuse with "必须先登录" unless logged in and connected; the
    // others find the call by the contact's login and do nothing without one.
    void SendAudioTransmiteRequest(const QString& ALoginName);
    void AcceptAudioTransmite(const QString& ALoginName);
    void RefuseAudioTransmite(const QString& ALoginName);
    void CancelAudioTransmite(const QString& ALoginName);
    void StopAudioTransmite(const QString& ALoginName);
    void SendVideoTransmiteRequest(const QString& ALoginName);
    void AcceptVideoTransmite(const QString& ALoginName);
    void RefuseVideoTransmite(const QString& ALoginName);
    void CancelVideoTransmite(const QString& ALoginName);
    void StopVideoTransmite(const QString& ALoginName);
    void InstallCallHandlers();
    // Microphone, speaker and camera of this engine's calls; the devices the
    // environment names when null.
    std::shared_ptr<TMediaDevices> MediaDevices;

private:
    TRequestedDownloads fRequestedDownloads;

    // --- teams, team messages and rooms ---
    void InstallTeamHandlers();
    void InstallRoomHandlers();
    void SetProcessHandler(uint8_t code, void (TQuorvixClient::*process)(TPacketReader&));
    void SendTeamLoginList(uint8_t code, int32_t ATeamID, const QStringList& ALogins);
    void FailPendingRoomMessages();
    void ProcessCreateTeamResult(TPacketReader& body);
    void ProcessTeamInfo(TPacketReader& body);
    void ProcessTeamDisbanded(TPacketReader& body);
    void ProcessTeamQuitted(TPacketReader& body);
    void ProcessTeamInfoChanged(TPacketReader& body);
    void ProcessTeamMembers(TPacketReader& body);
    void ProcessTeamManagers(TPacketReader& body);
    void ProcessSearchTeamResult(TPacketReader& body);
    void ProcessJoinTeamRequest(TPacketReader& body);
    void ProcessJoinTeamResponse(TPacketReader& body);
    void ProcessTeamMemberJoined(TPacketReader& body);
    void ProcessCanCreateTeams(TPacketReader& body);
    void ProcessModifyRemarkTeamNameResult(TPacketReader& body);
    void ProcessTeamMessage(TPacketReader& body);
    void ProcessComeInRoomResult(TPacketReader& body);
    void ProcessMyComeInRoom(TPacketReader& body);
    void ProcessMyComeOutRoom(TPacketReader& body);
    void ProcessRoomInfo(TPacketReader& body);
    void ProcessRoomMessage(TPacketReader& body);
    void ProcessCanRoomTaxis(TPacketReader& body);
    void ProcessCanRoomTransfer(TPacketReader& body);
    void ProcessRoomErrorCode(TPacketReader& body);
    void ProcessDropTaxis(TPacketReader& body);
    void ProcessRoomInvite(TPacketReader& body);
    void ProcessRoomReject(TPacketReader& body);

    // --- relayed transfers and offline files ---
    void InstallTransferHandlers();
    void ProcessLeaveFileServer(TPacketReader& body);
    void ProcessLeaveFileMessage(TPacketReader& body);
    void ProcessPleaseUploadTeamFace(TPacketReader& body);

    // --- contacts and account services ---
    void InstallContactHandlers();
    void InstallAccountHandlers();
    void InstallSystemHandlers();
    void SendRemark(const std::shared_ptr<TQuorvixUser>& user, int field, const QString& value);
    void UpdateHeadImage(const std::shared_ptr<TQuorvixUser>& user);
    void HeadImageDownloaded(const QString& source, const QString& dest, bool ok, const QString& error);
    void TeamFaceDownloaded(const QString& source, const QString& dest, bool ok, const QString& error);
    void SaveUserCache(const TQuorvixUser& user);
    void NewCachedUserInto(TQuorvixUser& user);  // loads the cache files into the record
    void RememberRequester(const QString& ALoginName);
    TDownFile* fHeadImageDownloader = nullptr;  // owned as a child of the engine
    TDownFile* fTeamFaceDownloader = nullptr;
    QHash<QString, QString> fHeadImageFetched;  // case-folded login -> hash fetched last
    uint32_t fLastChatMessageID = 0;
    int fHeadImageDownloadsStarted = 0;

    void InstallLoginHandlers();
    void CheckNotBusy() const;
    void ConnectAndLogin(bool AUseSavedPassword);
    void AbortLogin();
    void StartConnectThread();
    void RetireThread(std::shared_ptr<TEngineThread> thread);
    void ProcessLoginResult(TPacketReader& body);
    void ProcessDropped(TPacketReader& body);
    void ProcessTeamList(TPacketReader& body);
    void ProcessDepartmentList(TPacketReader& body);
    void ProcessGroupList(TPacketReader& body);
    void ProcessFriendList(TPacketReader& body);
    void FinishFriendList();
    void OpenListeners();
    void CloseListeners();
    void StartSupervision();
    void StopSupervision();
    void SessionLost();
    void StopThreads();
    void SendEmpty(uint8_t code);
    std::shared_ptr<TConnectAndCheckTimeExpiredThread> fConnectThread;
    std::shared_ptr<TCheckStatesThread> fCheckStatesThread;
    std::shared_ptr<TAutoConnectThread> fAutoConnectThread;
    std::vector<std::shared_ptr<TEngineThread>> fRetiredThreads;
    bool fDisconnectPending = false;  // a disconnection whose clean-up has not run yet
    bool fPort80Off = false;
    bool fPort443Off = false;
    bool fPasswordTyped = false;  // the login under way was given its password by Login
    int fFriendRecordsSeen = 0;
    int fSkippedFriendRecords = 0;

    void ProcessTCPData(TBlockingTCPClientRecvThread* RecvThread);
    void ProcessServerHello(TPacketReader& body);
    void ProcessHeartbeatReply(TPacketReader& body);
    void ServerDisconnected();
    void MakeKeyPair();
    void LoadClientConfig();
    void EndOtherCalls(std::vector<std::shared_ptr<ICallSession>>& calls, const QString& keepLogin);
    bool OwnUserExists() const;
    bool TeamListed(int32_t teamID) const;

    Timing fTiming;
    std::shared_ptr<TClientSettings> fSettings;
    std::unique_ptr<TContactModel> fModel;
    std::unique_ptr<TDesktopProbe> fDesktop;
    std::unique_ptr<TBlockingTCPClient> fConnection;
    TFrameDispatcher fDispatcher{TCommandDirection::Down};

    // Read by the engine's threads.
    std::atomic<int> fAutoBusySuspended{0};
    std::atomic<bool> fLoggedIn{false};
    std::atomic<bool> fLoggingIn{false};
    std::atomic<bool> fRegistering{false};
    bool fFreshSession = true;
    bool fHasCamera = false;
    bool fHasMicrophone = false;
    QString fRSAPrivateExponent, fRSAModulus, fRSAPublicExponent;
    QString fSessionKey;
    QString fServerExponent, fServerModulus;
    uint8_t fServerMode = 0;
    uint32_t fServerUDPPort = 0;
    uint32_t fLastSendTick = 0;
    uint32_t fHeartbeatTick = 0;
    uint8_t fLoginState = 1;
    QString fLeaveMessage;
    uint32_t fLastReceiveTick = 0;
    QString fLastProtocolError;
};
