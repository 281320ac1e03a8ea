/*
 * Declares the callback type of every notification the engine raises (login and registration,
 * contacts and groups, chat, team and room messages, files, audio and video) and two one-byte
 * result codes for logging in and registering. Handlers keep records by taking the
 * std::shared_ptr, while plain values come by value or const reference. Aliases with identical
 * parameter lists name one and the same std::function type, so TQuorvixAddedBlacklistsEvent and
 * TQuorvixRemovedUserEvent are interchangeable. TQuorvixPleaseUploadTeamFaceEvent takes FileName
 * by non-const reference, a slot the handler writes the chosen file into.
 */
#pragma once
// Method types of the engine's events. Every event is a single-cast
// std::function whose first argument is the engine (Sender); an empty one is
// skipped. Records with more than one holder travel as std::shared_ptr.
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Only declared here: the aliases use these types through pointers, references and
// std::shared_ptr, which need no complete type, so a handler that touches a record's members must
// include that record's own header.
class QObject;
class QImage;
class TQuorvixUser;
class TQuorvixTeam;
class TRoom;
class TQuorvixMessage;
class TQuorvixTeamMessage;
class TQuorvixRoomMessage;
class TQuorvixSystemMessage;
class TSendFileRequestInfo;
class TLeaveFileTransmitter;
class TPtoPFileTransmitter;
struct TSearchResultRecord;
struct TSearchTeamResultRecord;
struct TWebTabRecord;

// One byte wide, with values counted from zero in the order listed: rtLoginOK is 0, rtVersionError
// 3, rtOther 5.
enum TQuorvixLoginResultType : uint8_t {
    rtLoginOK, rtCanUpdate, rtMustUpdate, rtVersionError, rtAuthorizationError, rtOther
};
// Same width and first four positions as the login codes (OK, can update, must update, version
// error); position 4 differs, rgLoginNameExist where the login codes have rtAuthorizationError,
// and rgOther is 5.
enum TQuorvixRegResultType : uint8_t {
    rgRegOK, rgCanUpdate, rgMustUpdate, rgVersionError, rgLoginNameExist, rgOther
};

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TAttendResultEvent = std::function<void(QObject* Sender, const QString& ALoginName, uint8_t AResult)>;
using TCancleAttendResultEvent = std::function<void(QObject* Sender, const QString& ALoginName, uint8_t AResult)>;
using TModifyRemarkTeamNameResultEvent = std::function<void(QObject* Sender, int ATeamID, const QString& ALoginName, const QString& ARemarkName, uint8_t AResult)>;
using TQuorvixLoginResultEvent = std::function<void(QObject* Sender, TQuorvixLoginResultType LoginResultType, const QString& ResultMessage)>;
using TQuorvixRegResultEvent = std::function<void(QObject* Sender, const QString& ALoginName, TQuorvixRegResultType RegResultType, const QString& ResultMessage)>;
using TQuorvixUserInformationReadyEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixUser>& QuorvixUser)>;
using TQuorvixBeDroppedEvent = std::function<void(QObject* Sender, const QString& Excuse)>;
using TQuorvixLoginFailedEvent = std::function<void(QObject* Sender, const std::exception& E)>;
using TQuorvixRegFailedEvent = std::function<void(QObject* Sender, const std::exception& E)>;
using TQuorvixSearchResultEvent = std::function<void(QObject* Sender, int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchResultRecord>& SearchResultRecords)>;
using TQuorvixAddFriendRequestEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QString& ATag)>;
using TQuorvixAddFriendResponseEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QString& ATag, bool AAcceptted)>;
using TQuorvixHeadImageReadyEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixUser>& QuorvixUser)>;
using TQuorvixChangePasswordResultEvent = std::function<void(QObject* Sender, bool APassChanged, const QString& ANewPassword)>;
using TQuorvixReConnectExecuteEvent = std::function<void(QObject* Sender, int ASeconds)>;
using TQuorvixRemovedUserEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixAddedBlacklistsEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixGetWebTabsEvent = std::function<void(QObject* Sender, int ATabCount, const std::vector<TWebTabRecord>& WebTabRecords)>;
using TQuorvixDownloadFileEvent = std::function<void(QObject* Sender, const QString& AFileName)>;
using TQuorvixReceivedMessageEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)>;
using TQuorvixSendMessageFailedEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)>;
using TQuorvixSendedMessageEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)>;
using TQuorvixGettedSendFileRequestEvent = std::function<void(QObject* Sender, const std::shared_ptr<TSendFileRequestInfo>& SendFileRequestInfo)>;
using TQuorvixGettedLeaveFileMessageEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QString& AFileName, int64_t AFileSize, int AOppositeID, const QString& AIP, int APort)>;
using TQuorvixGettedLeaveFileRequestEvent = std::function<void(QObject* Sender, const QString& ALoginName, const std::shared_ptr<TLeaveFileTransmitter>& ATransmit, int AID)>;
using TQuorvixGettedLeaveFileUploadIPPortEvent = std::function<void(QObject* Sender, const QString& AIP, int APort)>;
using TQuorvixSendedSendFileRequestEvent = std::function<void(QObject* Sender, const std::shared_ptr<TPtoPFileTransmitter>& FileTransmitter)>;
using TQuorvixCancelSendFileEvent = std::function<void(QObject* Sender, const QString& ALoginName, uint32_t AOppositeID)>;
using TQuorvixPleaseSendFaceToMeEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QString& AFaceMD5Code)>;
using TQuorvixInputtingEvent = std::function<void(QObject* Sender, const QString& ALoginName, bool AInputting)>;
using TQuorvixSendedAudioTransmiteRequestEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixGettedAudioTransmiteRequestEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixGettedAudioTransmiteResponseEvent = std::function<void(QObject* Sender, const QString& ALoginName, bool AAcceptted)>;
using TQuorvixGettedCancelAudioTransmiteEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixGettedStopAudioTransmiteEvent = std::function<void(QObject* Sender, const QString& ALoginName, bool AIsStopper)>;
using TQuorvixGettedAudioTransmiteConnecttedEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixCalculatedWaveInVolumeEvent = std::function<void(QObject* Sender, const QString& ALoginName, int AVolume)>;
using TQuorvixCalculatedWaveOutVolumeEvent = std::function<void(QObject* Sender, const QString& ALoginName, int AVolume)>;
using TQuorvixSendedVideoTransmiteRequestEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixGettedVideoTransmiteRequestEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixGettedVideoTransmiteResponseEvent = std::function<void(QObject* Sender, const QString& ALoginName, bool AAcceptted)>;
using TQuorvixGettedCancelVideoTransmiteEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixGettedStopVideoTransmiteEvent = std::function<void(QObject* Sender, const QString& ALoginName, bool AIsStopper)>;
using TQuorvixGettedVideoTransmiteConnecttedEvent = std::function<void(QObject* Sender, const QString& ALoginName, bool ASendBigBmp, bool ARecvBigBmp)>;
using TQuorvixReceivedVideoImageEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QImage& ABitmap)>;
using TQuorvixCapturedVideoImageEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QImage& ABitmap)>;
using TQuorvixRoomReceivedVideoImageEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QImage& ABitmap)>;
using TQuorvixRoomCapturedVideoImageEvent = std::function<void(QObject* Sender, const QString& ALoginName, const QImage& ABitmap)>;
using TQuorvixCreateTeamResultEvent = std::function<void(QObject* Sender, const QString& ATeamCaption, bool ACreated, int ATeamID, const QString& AFailingCause)>;
using TQuorvixCanCreateTeamsEvent = std::function<void(QObject* Sender, const QString& ATeamCaption)>;
using TQuorvixTeamInfoReadyEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)>;
using TQuorvixJoinedTeamEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)>;
using TQuorvixTeamDisbandedEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)>;
using TQuorvixTeamQuittedEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName)>;
using TQuorvixSearchTeamResultEvent = std::function<void(QObject* Sender, int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchTeamResultRecord>& SearchTeamResultRecords)>;
using TQuorvixJoinTeamRequestEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName, const QString& ATag)>;
using TQuorvixJoinTeamResponseEvent = std::function<void(QObject* Sender, int ATeamID, const QString& ALoginName, const QString& ATag, bool AAcceptted)>;
using TQuorvixSendedTeamMessageEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)>;
using TQuorvixSendedRoomMessageEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)>;
using TQuorvixReceivedTeamMessageEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)>;
using TQuorvixReceivedRoomMessageEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)>;
using TQuorvixSendTeamMessageFailedEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)>;
using TQuorvixSendRoomMessageFailedEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)>;
using TQuorvixPleaseUploadTeamFaceEvent = std::function<void(QObject* Sender, const QString& MD5String, QString& FileName)>;
using TQuorvixDownloadTeamFaceEvent = std::function<void(QObject* Sender, const QString& AFileName)>;
using TQuorvixReceivedSystemMessageEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixSystemMessage>& ASystemMessage)>;
using TQuorvixShakeWindowEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixReceivedCustomMessageEvent = std::function<void(QObject* Sender, const QString& AContent)>;
using TQuorvixGetDBProcedureResultEvent = std::function<void(QObject* Sender, const QString& DBProcedureName, const QString& ArgIn, const QString& ArgOut)>;
using TQuorvixGetRoomInfoEvent = std::function<void(QObject* Sender, const std::shared_ptr<TRoom>& ARoom)>;
using TQuorvixComeInRoomResultEvent = std::function<void(QObject* Sender, int AResult)>;
using TQuorvixMyComeInRoomEvent = std::function<void(QObject* Sender, const QString& ALoginName, int16_t AIsManager)>;
using TQuorvixMyComeOutRoomEvent = std::function<void(QObject* Sender, const QString& ALoginName, int16_t AIsManager)>;
using TQuorvixCanRoomTaxisEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixCanRoomTransferEvent = std::function<void(QObject* Sender, const QString& ALoginName, int16_t ATimeLong, int16_t ANumber, const QString& ARemoteAddress, int ARemotePort)>;
using TQuorvixRoomErrorCodeEvent = std::function<void(QObject* Sender, int16_t AErrorCode)>;
using TQuorvixDropTaxisEvent = std::function<void(QObject* Sender, const QString& ALoginName)>;
using TQuorvixRoomInviteEvent = std::function<void(QObject* Sender, const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword)>;
using TQuorvixRoomRejectEvent = std::function<void(QObject* Sender, const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword)>;
using TQuorvixAddFriendOKEvent = std::function<void(QObject* Sender, const std::shared_ptr<TQuorvixUser>& QuorvixUser)>;
using TQuorvixDelFriendOKEvent = std::function<void(QObject* Sender, const QString& AGroupID, const QString& ALoginName)>;
using TQuorvixMoveFriendOKEvent = std::function<void(QObject* Sender, const QString& AOldGroupID, const QString& ANewGroupID, const QString& ALoginName)>;
using TQuorvixAddGroupOKEvent = std::function<void(QObject* Sender, const QString& AGroupID, const QString& AGroupName)>;
using TQuorvixDelGroupOKEvent = std::function<void(QObject* Sender, const QString& AGroupID)>;
using TQuorvixChangeGroupOKEvent = std::function<void(QObject* Sender, const QString& AGroupID, const QString& AGroupName)>;
