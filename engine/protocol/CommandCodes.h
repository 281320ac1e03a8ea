#pragma once
// Command codes of the server frame. Up (client to server) and down (server to
// client) are separate code spaces: one code can mean different things in each.
#include <cstdint>
#include <span>

enum class TCommandDirection : uint8_t { Up = 1, Down = 2, Both = 3 };

struct TCommandInfo {
    uint8_t Code;
    TCommandDirection Direction;
    const char* Name;
};

namespace QxCmd {
inline constexpr uint8_t ServerHello = 0x01;  // down: Server hello (server key, mode)
inline constexpr uint8_t LoginRequest = 0x02;  // up: Login request
inline constexpr uint8_t LoginResult = 0x03;  // down: Login result
inline constexpr uint8_t FriendListRequest = 0x04;  // up: Friend-list request
inline constexpr uint8_t FriendList = 0x05;  // down: Friend list
inline constexpr uint8_t UserInformationRequest = 0x06;  // up: User-information request
inline constexpr uint8_t UserInformation = 0x07;  // down: User information
inline constexpr uint8_t ContactStateChange = 0x08;  // down: Contact state change
inline constexpr uint8_t OwnStateChange = 0x09;  // up: Own state change
inline constexpr uint8_t Dropped = 0x0A;  // down: Dropped by the server
inline constexpr uint8_t RegistrationResult = 0x0C;  // down: Registration result
inline constexpr uint8_t UserSearch = 0x0D;  // up: User search
inline constexpr uint8_t UserSearchResult = 0x0E;  // down: User search result
inline constexpr uint8_t AddFriendRequest = 0x0F;  // up: Add-friend request
inline constexpr uint8_t AddFriendRequestIn = 0x0F;  // down: Add-friend request from another user
inline constexpr uint8_t AddFriendResponse = 0x10;  // both: Add-friend response
inline constexpr uint8_t HeadImageOffer = 0x11;  // both: Head-image offer
inline constexpr uint8_t HeadImageAnswer = 0x12;  // both: Head-image answer
inline constexpr uint8_t RelayedChunk = 0x13;  // both: Relayed chunk
inline constexpr uint8_t RelayedChunkAcknowledgement = 0x14;  // both: Relayed chunk acknowledgement
inline constexpr uint8_t RegistrationData = 0x15;  // up: Registration data (login, password digest, name, code)
inline constexpr uint8_t HeadImageChanged = 0x16;  // down: Head image of a contact changed
inline constexpr uint8_t OwnDisplayNameAndWatchword = 0x17;  // up: Own display name and watchword
inline constexpr uint8_t ContactDisplayName = 0x18;  // down: Display name and watchword of a contact
inline constexpr uint8_t ChangePassword = 0x19;  // up: Change password (old digest, new password)
inline constexpr uint8_t ChangePasswordResult = 0x1A;  // down: Change-password result
inline constexpr uint8_t OwnHeadImageCleared = 0x1B;  // up: Own head image cleared
inline constexpr uint8_t OwnCapabilityFlags = 0x1C;  // up: Own capability flags (camera, microphone)
inline constexpr uint8_t ContactCapabilityFlags = 0x1D;  // down: Capability flags of a contact
inline constexpr uint8_t Heartbeat = 0x1E;  // up: Heartbeat
inline constexpr uint8_t HeartbeatReply = 0x1E;  // down: Heartbeat reply
inline constexpr uint8_t DeleteFriend = 0x1F;  // up: Delete friend
inline constexpr uint8_t ContactRemoved = 0x1F;  // down: Contact removed
inline constexpr uint8_t BlacklistRequest = 0x20;  // up: Blacklist request
inline constexpr uint8_t Blacklist = 0x21;  // down: Blacklist
inline constexpr uint8_t AddToBlacklist = 0x22;  // up: Add to blacklist
inline constexpr uint8_t AddedToBlacklist = 0x22;  // down: Added to blacklist
inline constexpr uint8_t RemoveFromBlacklist = 0x23;  // up: Remove from blacklist
inline constexpr uint8_t RemovedFromBlacklist = 0x23;  // down: Removed from blacklist
inline constexpr uint8_t FileOffer = 0x24;  // both: File offer (relayed)
inline constexpr uint8_t FileAcceptance = 0x25;  // both: File acceptance (relayed)
inline constexpr uint8_t FileDownloadRequest = 0x26;  // up: File download request
inline constexpr uint8_t WebTabRequest = 0x27;  // up: Web-tab request
inline constexpr uint8_t WebTabs = 0x28;  // down: Web tabs
inline constexpr uint8_t ExtendedInformationRequest = 0x29;  // up: Extended-information request
inline constexpr uint8_t ExtendedInformation = 0x2A;  // down: Extended information of a user
inline constexpr uint8_t OwnExtendedInformation = 0x2B;  // up: Own extended information
inline constexpr uint8_t ExtendedInformationVersion = 0x2C;  // down: Extended-information version of a user
inline constexpr uint8_t ServerUDPPortRequest = 0x2E;  // up: Server UDP-port request
inline constexpr uint8_t ServerUDPPort = 0x2E;  // down: Server UDP port
inline constexpr uint8_t PeerLinkNegotiation31 = 0x31;  // both: Peer-link negotiation
inline constexpr uint8_t PeerLinkNegotiation34 = 0x34;  // both: Peer-link negotiation
inline constexpr uint8_t PeerLinkNegotiation37 = 0x37;  // both: Peer-link negotiation
inline constexpr uint8_t PeerLinkNegotiation38 = 0x38;  // both: Peer-link negotiation
inline constexpr uint8_t PeerKeepAlive = 0x39;  // up: Peer keep-alive (direct peer links only)
inline constexpr uint8_t ChatMessage = 0x3A;  // both: Chat message
inline constexpr uint8_t ChatMessageAcknowledgement = 0x3B;  // both: Chat-message acknowledgement
inline constexpr uint8_t SessionKey = 0x3C;  // up: Session key
inline constexpr uint8_t PeerToPeerFileOffer = 0x3D;  // both: Peer-to-peer file offer
inline constexpr uint8_t PeerToPeerFileAnswer = 0x3E;  // both: Peer-to-peer file answer
inline constexpr uint8_t PeerToPeerFileCancel = 0x3F;  // both: Peer-to-peer file cancel
inline constexpr uint8_t PeerToPeerFileStop = 0x40;  // both: Peer-to-peer file stop
inline constexpr uint8_t FastStreamBlock = 0x41;  // both: Fast-stream block
inline constexpr uint8_t FastStreamAcknowledgement = 0x42;  // both: Fast-stream acknowledgement
inline constexpr uint8_t FastStreamOffer = 0x43;  // both: Fast-stream offer
inline constexpr uint8_t FastStreamEnd = 0x44;  // both: Fast-stream end
inline constexpr uint8_t FaceRequest = 0x45;  // both: Face request
inline constexpr uint8_t TypingNotice = 0x46;  // both: Typing notice
inline constexpr uint8_t VoiceRequest = 0x47;  // both: Voice request
inline constexpr uint8_t VoiceResponse = 0x48;  // both: Voice response
inline constexpr uint8_t VoiceRequestCancelled = 0x49;  // both: Voice request cancelled
inline constexpr uint8_t VoiceStopped = 0x4A;  // both: Voice stopped
inline constexpr uint8_t VoiceConnected = 0x4B;  // both: Voice connected
inline constexpr uint8_t VoiceData = 0x4C;  // both: Voice data
inline constexpr uint8_t VideoRequest = 0x4D;  // both: Video request
inline constexpr uint8_t VideoResponse = 0x4E;  // both: Video response
inline constexpr uint8_t VideoRequestCancelled = 0x4F;  // both: Video request cancelled
inline constexpr uint8_t VideoStopped = 0x50;  // both: Video stopped
inline constexpr uint8_t VideoConnected = 0x51;  // both: Video connected
inline constexpr uint8_t VideoFragment = 0x52;  // both: Video fragment
inline constexpr uint8_t VideoFragmentAcknowledgement = 0x53;  // both: Video fragment acknowledgement
inline constexpr uint8_t OfflineFileUploadServerRequest = 0x60;  // up: Offline-file upload-server request
inline constexpr uint8_t OfflineFileUploadServer = 0x61;  // down: Offline-file upload server
inline constexpr uint8_t SendFileRequest = 0x65;  // up: Send-file request
inline constexpr uint8_t SendFileRequestReply = 0x66;  // down: Send-file request reply
inline constexpr uint8_t DepartmentListRequest = 0x70;  // up: Department-list request
inline constexpr uint8_t DepartmentList = 0x71;  // down: Department list
inline constexpr uint8_t CreateTeam = 0x72;  // up: Create team
inline constexpr uint8_t CreateTeamResult = 0x73;  // down: Create-team result
inline constexpr uint8_t TeamListRequest = 0x74;  // up: Team-list request
inline constexpr uint8_t TeamList = 0x75;  // down: Team list
inline constexpr uint8_t TeamInformationRequest = 0x76;  // up: Team-information request
inline constexpr uint8_t TeamInformation = 0x77;  // down: Team information
inline constexpr uint8_t TeamDisbanded = 0x78;  // both: Team disbanded
inline constexpr uint8_t TeamQuit = 0x79;  // both: Team quit
inline constexpr uint8_t TeamSettings = 0x7A;  // both: Team settings
inline constexpr uint8_t TeamMemberList = 0x7B;  // both: Team member list
inline constexpr uint8_t TeamManagerList = 0x7C;  // both: Team manager list
inline constexpr uint8_t TeamSearch = 0x7D;  // up: Team search
inline constexpr uint8_t TeamSearchResult = 0x7E;  // down: Team search result
inline constexpr uint8_t JoinTeamRequest = 0x7F;  // both: Join-team request
inline constexpr uint8_t JoinTeamResponse = 0x80;  // both: Join-team response
inline constexpr uint8_t TeamMemberJoined = 0x81;  // down: Team member joined
inline constexpr uint8_t TeamMessage = 0x82;  // both: Team message
inline constexpr uint8_t TeamFaceUploadRequest = 0x83;  // down: Team-face upload request
inline constexpr uint8_t TeamFaceOffer = 0x84;  // both: Team-face offer
inline constexpr uint8_t TeamFaceAcceptance = 0x85;  // both: Team-face acceptance
inline constexpr uint8_t TeamFaceRequest = 0x86;  // up: Team-face request
inline constexpr uint8_t TeamFaceAvailable = 0x87;  // down: Team face available
inline constexpr uint8_t TeamCreationPermission = 0x88;  // down: Team-creation permission
inline constexpr uint8_t SessionStartRequest = 0x90;  // up: Session-start request
inline constexpr uint8_t SystemMessage = 0x91;  // down: System message
inline constexpr uint8_t Advertisement = 0x92;  // down: Advertisement
inline constexpr uint8_t ContactRemark = 0x94;  // both: Remark of a contact
inline constexpr uint8_t RegistrationStart = 0x95;  // up: Registration start
inline constexpr uint8_t OfflineFileDownloadRequest = 0x96;  // up: Offline-file download request
inline constexpr uint8_t RegistrationCodeImage = 0x96;  // down: Registration code image
inline constexpr uint8_t OfflineFileOffer = 0x97;  // both: Offline-file offer
inline constexpr uint8_t OfflineFileAcceptance = 0x98;  // both: Offline-file acceptance
inline constexpr uint8_t OfflineFilesRequest = 0x99;  // up: Offline-files request
inline constexpr uint8_t ShakeWindow = 0xA0;  // both: Shake window
inline constexpr uint8_t GroupList = 0xA1;  // down: Group list
inline constexpr uint8_t EnterRoomResult = 0xB0;  // down: Enter-room result
inline constexpr uint8_t MemberEnteredRoom = 0xB1;  // down: Member entered the room
inline constexpr uint8_t MemberLeftRoom = 0xB2;  // down: Member left the room
inline constexpr uint8_t RoomInformation = 0xB3;  // down: Room information
inline constexpr uint8_t RoomMessage = 0xB4;  // down: Room message
inline constexpr uint8_t MicrophoneQueueTurn = 0xB5;  // down: Microphone-queue turn
inline constexpr uint8_t RoomTransferPermission = 0xB6;  // down: Room transfer permission
inline constexpr uint8_t RoomErrorCode = 0xB8;  // down: Room error code
inline constexpr uint8_t MicrophoneQueueDrop = 0xB9;  // down: Microphone-queue drop
inline constexpr uint8_t AddFriendDone = 0xC1;  // down: Add-friend done
inline constexpr uint8_t DeleteFriendDone = 0xC2;  // down: Delete-friend done
inline constexpr uint8_t MoveFriendDone = 0xC3;  // down: Move-friend done
inline constexpr uint8_t AddGroupDone = 0xC4;  // down: Add-group done
inline constexpr uint8_t DeleteGroupDone = 0xC5;  // down: Delete-group done
inline constexpr uint8_t RenameGroupDone = 0xC6;  // down: Rename-group done
inline constexpr uint8_t OfflineFileNotice = 0xC7;  // down: Offline-file notice
inline constexpr uint8_t OfflineFileFinished = 0xC8;  // up: Offline-file finished
inline constexpr uint8_t FollowListRequest1 = 0xC9;  // up: Follow-list request (first of two)
inline constexpr uint8_t FollowListRequest2 = 0xCA;  // up: Follow-list request (second of two)
inline constexpr uint8_t FollowUser = 0xCB;  // up: Follow a user's comments
inline constexpr uint8_t StopFollowingUser = 0xCC;  // up: Stop following a user's comments
inline constexpr uint8_t FollowerList = 0xCD;  // down: Follower list
inline constexpr uint8_t FollowedList = 0xCE;  // down: Followed list
inline constexpr uint8_t EnterRoom = 0xD0;  // up: Enter room
inline constexpr uint8_t LeaveRoom = 0xD1;  // up: Leave room
inline constexpr uint8_t SendRoomMessage = 0xD2;  // up: Room message
inline constexpr uint8_t JoinMicrophoneQueue = 0xD3;  // up: Join microphone queue
inline constexpr uint8_t MicrophoneQueueCheck = 0xD4;  // up: Microphone-queue check
inline constexpr uint8_t GiveMicrophoneBack = 0xD8;  // up: Give microphone back
inline constexpr uint8_t RoomSettings = 0xD9;  // up: Room settings
inline constexpr uint8_t RoomInvitation = 0xE0;  // both: Room invitation
inline constexpr uint8_t MoveFriendToAnotherGroup = 0xE1;  // up: Move friend to another group
inline constexpr uint8_t AddGroup = 0xE2;  // up: Add group
inline constexpr uint8_t DeleteGroup = 0xE3;  // up: Delete group
inline constexpr uint8_t RenameGroup = 0xE4;  // up: Rename group
inline constexpr uint8_t RoomInvitationRefused = 0xE5;  // both: Room invitation refused
inline constexpr uint8_t FollowResult = 0xE6;  // down: Follow result
inline constexpr uint8_t StopFollowResult = 0xE7;  // down: Stop-follow result
inline constexpr uint8_t TeamNameCardChange = 0xE8;  // up: Team name-card change
inline constexpr uint8_t TeamNameCardChangeResult = 0xE9;  // down: Team name-card change result
inline constexpr uint8_t Probe = 0xFD;  // up: Probe (direct peer links only)
inline constexpr uint8_t CustomMessage = 0xFE;  // down: Custom message
inline constexpr uint8_t DatabaseProcedureResult = 0xFF;  // down: Database procedure result
}  // namespace QxCmd

// Every row of the command table, in code order.
std::span<const TCommandInfo> CommandTable();
// The row of a code travelling in the given direction (Up or Down), or nullptr.
const TCommandInfo* FindCommand(uint8_t code, TCommandDirection travelling);
// True when the code is listed for that direction (its own or Both).
bool IsKnownCommand(uint8_t code, TCommandDirection travelling);
