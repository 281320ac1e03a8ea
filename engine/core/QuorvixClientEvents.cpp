// The engine's firing operations: each raises one event for the program,
// most of them only while a user is logged in, and the calls that end
// other calls before a new one starts.
#include "QuorvixClient.h"

#include "engine/model/ContactModel.h"

#include <QFileInfo>

// True exactly when the model holds a logged-in user pointer. The user-information event and the
// friend and group result events below use it as a guard, so those events are dropped silently
// until that pointer is set, and again once it is cleared.
bool TQuorvixClient::OwnUserExists() const { return fModel->LoginedUser != nullptr; }

// The model keys its teams by the decimal text of the ID, so team 42 is looked up as "42". A
// message for a team that is absent from that map makes this false, and the team message events
// below then drop it.
bool TQuorvixClient::TeamListed(int32_t teamID) const { return fModel->Teams.Contains(QString::number(teamID)); }

// Ends every call whose login name differs from keepLogin and removes it from the list. Only calls
// for keepLogin stay. Example: calls [A, B, C] with keepLogin "b": C is ended and erased, B
// matches "b" regardless of case and is kept, A is ended and erased, leaving [B]. Several calls
// for the kept login all survive.
void TQuorvixClient::EndOtherCalls(std::vector<std::shared_ptr<ICallSession>>& calls, const QString& keepLogin)
{
    // The post-decrement gives the body i = size-1 down to 0 with an unsigned index. An empty list
    // runs the body zero times, since 0 > 0 is false. Walking backwards means that erasing the
    // current entry does not shift entries not yet visited.
    for (size_t i = calls.size(); i-- > 0;) {
        if (i >= calls.size())
            continue;  // a call's own clean-up shortened the list
        // The shared_ptr is copied rather than referenced. The copy keeps the session alive while
        // it is ended, even if its clean-up drops it from the list, and gives a stable value for
        // the later find.
        const std::shared_ptr<ICallSession> call = calls[i];
        // Names are compared without regard to case, so "Bob" and "bob" count as the same peer and
        // are not ended.
        if (call->CallLoginName().compare(keepLogin, Qt::CaseInsensitive) == 0)
            continue;
        // The way each call is ended depends on its state. An accepted call is stopped. A call the
        // own side requested is cancelled. Any other call, which is one requested by the peer and
        // not yet accepted, is refused.
        try {
            if (call->IsAccepted())
                call->StopCall();
            else if (call->IsOwnRequest())
                call->CancelCall();
            else
                call->RefuseCall();
        } catch (...) {
            // Ending the other calls is best effort: the accepted call goes on.
        }
        // The entry is found by pointer instead of erasing at i, because ending the call may
        // already have removed or moved entries. If the call is no longer in the list, nothing is
        // erased.
        const auto it = std::find(calls.begin(), calls.end(), call);
        if (it != calls.end())
            calls.erase(it);
    }
}

// Asks the program for a local file that matches the given MD5 and starts an upload of it. Without
// a handler nothing happens at all, so no upload is ever started without the program's answer.
void TQuorvixClient::DoPleaseUploadTeamFace(const QString& MD5String)
{
    if (!OnPleaseUploadTeamFace)
        return;
    // fileName starts empty and is filled only through the handler's reference parameter. If the
    // handler leaves it empty, no upload starts.
    QString fileName;
    OnPleaseUploadTeamFace(this, MD5String, fileName);
    // All three conditions must hold: a non-empty name, a path that names an existing regular file
    // (a directory or a missing path fails isFile), and a bound upload routine. Otherwise the
    // request is ignored without any report.
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile() && StartTeamFaceUpload)
        StartTeamFaceUpload(fileName);
}

// Unlike most events here, this one passes the caller's Sender through instead of this. The two
// result events that follow do the same.
void TQuorvixClient::DoAttendResutlt(QObject* Sender, const QString& ALoginName, uint8_t AResult)
{
    if (OnAttendResutlt)
        OnAttendResutlt(Sender, ALoginName, AResult);
}

void TQuorvixClient::DoCancleAttendResult(QObject* Sender, const QString& ALoginName, uint8_t AResult)
{
    if (OnCancleAttendResult)
        OnCancleAttendResult(Sender, ALoginName, AResult);
}

void TQuorvixClient::DoModifyRemarkTeamNameResult(QObject* Sender, int ATeamID, const QString& ALoginName, const QString& ARemarkName, uint8_t AResult)
{
    if (OnModifyRemarkTeamNameResult)
        OnModifyRemarkTeamNameResult(Sender, ATeamID, ALoginName, ARemarkName, AResult);
}

// Only forwards the result. The login flags are left untouched here, unlike in DoLoginFailed,
// which clears them.
void TQuorvixClient::DoLoginResult(TQuorvixLoginResultType LoginResultType, const QString& ResultMessage)
{
    if (OnLoginResult)
        OnLoginResult(this, LoginResultType, ResultMessage);
}

// OnLoginStateChanged fires after the result, whether or not a result handler is bound. Listeners
// that watch only the state still learn that registration has finished.
void TQuorvixClient::DoRegResult(const QString& ALoginName, TQuorvixRegResultType RegResultType, const QString& ResultMessage)
{
    if (OnRegResult)
        OnRegResult(this, ALoginName, RegResultType, ResultMessage);
    DoLoginStateChanged();
}

void TQuorvixClient::DoGettedRegisterCodeImage()
{
    if (OnGettedRegisterCodeImage)
        OnGettedRegisterCodeImage(this);
}

void TQuorvixClient::DoLoginStateChanged()
{
    if (OnLoginStateChanged)
        OnLoginStateChanged(this);
}

void TQuorvixClient::DoGettedFriendList()
{
    if (OnGettedFriendList)
        OnGettedFriendList(this);
}

void TQuorvixClient::DoGettedBlacklists()
{
    if (OnGettedBlacklists)
        OnGettedBlacklists(this);
}

// The event is dropped when no logged-in user exists, even if a handler is bound.
void TQuorvixClient::DoUserInformationReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (!OwnUserExists())
        return;
    if (OnUserInformationReady)
        OnUserInformationReady(this, QuorvixUser);
}

void TQuorvixClient::DoBeDropped(const QString& Excuse)
{
    if (OnBeDropped)
        OnBeDropped(this, Excuse);
}

// Both flags are cleared before the handler runs. The handler therefore sees the client as neither
// logging in nor logged in.
void TQuorvixClient::DoLoginFailed(const std::exception& E)
{
    fLoggingIn = false;
    fLoggedIn = false;
    if (OnLoginFailed)
        OnLoginFailed(this, E);
}

// The order is deliberate: the flag is cleared first, then the failure handler runs, and the state
// change fires last. Listeners reacting to the state change then already see registration as over.
void TQuorvixClient::DoRegFailed(const std::exception& E)
{
    fRegistering = false;
    if (OnRegFailed)
        OnRegFailed(this, E);
    DoLoginStateChanged();
}

// The record count, page count and page index are passed through unchanged. No paging is computed
// here.
void TQuorvixClient::DoSearchResult(int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchResultRecord>& SearchResultRecords)
{
    if (OnSearchResult)
        OnSearchResult(this, ARecordCount, APageCount, APageIndex, SearchResultRecords);
}

void TQuorvixClient::DoAddFriendRequest(const QString& ALoginName, const QString& ATag)
{
    if (OnAddFriendRequest)
        OnAddFriendRequest(this, ALoginName, ATag);
}

void TQuorvixClient::DoAddFriendResponse(const QString& ALoginName, const QString& ATag, bool AAcceptted)
{
    if (OnAddFriendResponse)
        OnAddFriendResponse(this, ALoginName, ATag, AAcceptted);
}

void TQuorvixClient::DoHeadImageReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (OnHeadImageReady)
        OnHeadImageReady(this, QuorvixUser);
}

void TQuorvixClient::DoChangePasswordResult(bool APassChanged, const QString& ANewPassword)
{
    if (OnChangePasswordResult)
        OnChangePasswordResult(this, APassChanged, ANewPassword);
}

void TQuorvixClient::DoReConnectExecute(int ASeconds)
{
    if (OnReConnectExecute)
        OnReConnectExecute(this, ASeconds);
}

void TQuorvixClient::DoRemovedUser(const QString& ALoginName)
{
    // The model fires OnRemovedUser (through the hook bound in the
    // constructor), then deletes the contact's cache files.
    fModel->ReportRemovedUser(ALoginName);
}

void TQuorvixClient::DoAddedBlacklists(const QString& ALoginName)
{
    if (OnAddedBlacklists)
        OnAddedBlacklists(this, ALoginName);
}

void TQuorvixClient::DoGetWebTabs(int ATabCount, const std::vector<TWebTabRecord>& WebTabRecords)
{
    if (OnGetWebTabs)
        OnGetWebTabs(this, ATabCount, WebTabRecords);
}

void TQuorvixClient::DoDownloadFile(const QString& AFileName)
{
    if (OnDownloadFile)
        OnDownloadFile(this, AFileName);
}

void TQuorvixClient::DoUserExInformationReady(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (OnUserExInformationReady)
        OnUserExInformationReady(this, QuorvixUser);
}

void TQuorvixClient::DoReceivedMessage(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)
{
    if (OnReceivedMessage)
        OnReceivedMessage(this, QuorvixMessage);
}

void TQuorvixClient::DoSendMessageFailed(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)
{
    if (OnSendMessageFailed)
        OnSendMessageFailed(this, QuorvixMessage);
}

void TQuorvixClient::DoSendedMessage(const std::shared_ptr<TQuorvixMessage>& QuorvixMessage)
{
    if (OnSendedMessage)
        OnSendedMessage(this, QuorvixMessage);
}

void TQuorvixClient::DoDisconnected()
{
    if (OnDisconnected)
        OnDisconnected(this);
}

void TQuorvixClient::DoGettedSendFileRequest(const std::shared_ptr<TSendFileRequestInfo>& SendFileRequestInfo)
{
    if (OnGettedSendFileRequest)
        OnGettedSendFileRequest(this, SendFileRequestInfo);
}

// Gives the program the sender, the file name and size, the opposite ID and the address the file
// can be fetched from. Nothing is stored on the client.
void TQuorvixClient::DoGettedLeaveFileMessage(const QString& ALoginName, const QString& AFileName, int64_t AFileSize, int AOppositeID, const QString& AIP, int APort)
{
    if (OnGettedLeaveFileMessage)
        OnGettedLeaveFileMessage(this, ALoginName, AFileName, AFileSize, AOppositeID, AIP, APort);
}

void TQuorvixClient::DoGettedLeaveFileRequest(const QString& ALoginName, const std::shared_ptr<TLeaveFileTransmitter>& ATransmit, int AID)
{
    if (OnGettedLeaveFileRequest)
        OnGettedLeaveFileRequest(this, ALoginName, ATransmit, AID);
}

void TQuorvixClient::DoGettedLeaveFileUploadIPPort(const QString& AIP, int APort)
{
    if (OnGettedLeaveFileUploadIPPort)
        OnGettedLeaveFileUploadIPPort(this, AIP, APort);
}

void TQuorvixClient::DoSendedSendFileRequest(const std::shared_ptr<TPtoPFileTransmitter>& FileTransmitter)
{
    if (OnSendedSendFileRequest)
        OnSendedSendFileRequest(this, FileTransmitter);
}

void TQuorvixClient::DoCancelSendFile(const QString& ALoginName, uint32_t AOppositeID)
{
    if (OnCancelSendFile)
        OnCancelSendFile(this, ALoginName, AOppositeID);
}

void TQuorvixClient::DoPleaseSendFaceToMe(const QString& ALoginName, const QString& AFaceMD5Code)
{
    if (OnPleaseSendFaceToMe)
        OnPleaseSendFaceToMe(this, ALoginName, AFaceMD5Code);
}

void TQuorvixClient::DoInputting(const QString& ALoginName, bool AInputting)
{
    if (OnInputting)
        OnInputting(this, ALoginName, AInputting);
}

void TQuorvixClient::DoSendedAudioTransmiteRequest(const QString& ALoginName)
{
    if (OnSendedAudioTransmiteRequest)
        OnSendedAudioTransmiteRequest(this, ALoginName);
}

void TQuorvixClient::DoGettedAudioTransmiteRequest(const QString& ALoginName)
{
    if (OnGettedAudioTransmiteRequest)
        OnGettedAudioTransmiteRequest(this, ALoginName);
}

// When ALoginName accepts, the other audio calls are ended before the handler fires, so the
// handler sees AudioCalls holding only calls with that login name. A refusal leaves the list
// untouched.
void TQuorvixClient::DoGettedAudioTransmiteResponse(const QString& ALoginName, bool AAcceptted)
{
    if (AAcceptted)
        EndOtherCalls(AudioCalls, ALoginName);
    if (OnGettedAudioTransmiteResponse)
        OnGettedAudioTransmiteResponse(this, ALoginName, AAcceptted);
}

void TQuorvixClient::DoGettedCancelAudioTransmite(const QString& ALoginName)
{
    if (OnGettedCancelAudioTransmite)
        OnGettedCancelAudioTransmite(this, ALoginName);
}

// AIsStopper is forwarded so the program can tell whether the stop came from this side or from the
// peer.
void TQuorvixClient::DoGettedStopAudioTransmite(const QString& ALoginName, bool AIsStopper)
{
    if (OnGettedStopAudioTransmite)
        OnGettedStopAudioTransmite(this, ALoginName, AIsStopper);
}

void TQuorvixClient::DoGettedAudioTransmiteConnectted(const QString& ALoginName)
{
    if (OnGettedAudioTransmiteConnectted)
        OnGettedAudioTransmiteConnectted(this, ALoginName);
}

// The volumes arrive already calculated. This method and the two volume events after it only
// forward the value with the login name.
void TQuorvixClient::DoCalculatedWaveInVolume(const QString& ALoginName, int AVolume)
{
    if (OnCalculatedWaveInVolume)
        OnCalculatedWaveInVolume(this, ALoginName, AVolume);
}

void TQuorvixClient::DoCalculatedWaveOutVolume(const QString& ALoginName, int AVolume)
{
    if (OnCalculatedWaveOutVolume)
        OnCalculatedWaveOutVolume(this, ALoginName, AVolume);
}

void TQuorvixClient::DoRoomCalculatedWaveInVolume(const QString& ALoginName, int AVolume)
{
    if (OnRoomCalculatedWaveInVolume)
        OnRoomCalculatedWaveInVolume(this, ALoginName, AVolume);
}

void TQuorvixClient::DoSendedVideoTransmiteRequest(const QString& ALoginName)
{
    if (OnSendedVideoTransmiteRequest)
        OnSendedVideoTransmiteRequest(this, ALoginName);
}

void TQuorvixClient::DoGettedVideoTransmiteRequest(const QString& ALoginName)
{
    if (OnGettedVideoTransmiteRequest)
        OnGettedVideoTransmiteRequest(this, ALoginName);
}

// This mirrors the audio case. An acceptance from ALoginName ends and removes every other video
// call before OnGettedVideoTransmiteResponse runs, and a refusal changes nothing.
void TQuorvixClient::DoGettedVideoTransmiteResponse(const QString& ALoginName, bool AAcceptted)
{
    if (AAcceptted)
        EndOtherCalls(VideoCalls, ALoginName);
    if (OnGettedVideoTransmiteResponse)
        OnGettedVideoTransmiteResponse(this, ALoginName, AAcceptted);
}

void TQuorvixClient::DoGettedCancelVideoTransmite(const QString& ALoginName)
{
    if (OnGettedCancelVideoTransmite)
        OnGettedCancelVideoTransmite(this, ALoginName);
}

void TQuorvixClient::DoGettedStopVideoTransmite(const QString& ALoginName, bool AIsStopper)
{
    if (OnGettedStopVideoTransmite)
        OnGettedStopVideoTransmite(this, ALoginName, AIsStopper);
}

void TQuorvixClient::DoGettedVideoTransmiteConnectted(const QString& ALoginName, bool ASendBigBmp, bool ARecvBigBmp)
{
    if (OnGettedVideoTransmiteConnectted)
        OnGettedVideoTransmiteConnectted(this, ALoginName, ASendBigBmp, ARecvBigBmp);
}

// The captured image is handed over by const reference. A handler that keeps it must keep its own
// QImage copy.
void TQuorvixClient::DoCapturedVideoImage(const QString& ALoginName, const QImage& ABitmap)
{
    if (OnCapturedVideoImage)
        OnCapturedVideoImage(this, ALoginName, ABitmap);
}

void TQuorvixClient::DoReceivedVideoImage(const QString& ALoginName, const QImage& ABitmap)
{
    if (OnReceivedVideoImage)
        OnReceivedVideoImage(this, ALoginName, ABitmap);
}

void TQuorvixClient::DoCreateTeamResult(const QString& ATeamCaption, bool ACreated, int ATeamID, const QString& AFailingCause)
{
    if (OnCreateTeamResult)
        OnCreateTeamResult(this, ATeamCaption, ACreated, ATeamID, AFailingCause);
}

void TQuorvixClient::DoCanCreateTeams(const QString& ATeamCaption)
{
    if (OnCanCreateTeams)
        OnCanCreateTeams(this, ATeamCaption);
}

void TQuorvixClient::DoTeamInfoReady(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)
{
    if (OnTeamInfoReady)
        OnTeamInfoReady(this, AQuorvixTeam);
}

void TQuorvixClient::DoJoinedTeam(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)
{
    if (OnJoinedTeam)
        OnJoinedTeam(this, AQuorvixTeam);
}

void TQuorvixClient::DoTeamDisbanded(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam)
{
    if (OnTeamDisbanded)
        OnTeamDisbanded(this, AQuorvixTeam);
}

void TQuorvixClient::DoTeamQuitted(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName)
{
    if (OnTeamQuitted)
        OnTeamQuitted(this, AQuorvixTeam, ALoginName);
}

void TQuorvixClient::DoSearchTeamResult(int ARecordCount, int APageCount, int APageIndex, const std::vector<TSearchTeamResultRecord>& SearchTeamResultRecords)
{
    if (OnSearchTeamResult)
        OnSearchTeamResult(this, ARecordCount, APageCount, APageIndex, SearchTeamResultRecords);
}

void TQuorvixClient::DoJoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& AQuorvixTeam, const QString& ALoginName, const QString& ATag)
{
    if (OnJoinTeamRequest)
        OnJoinTeamRequest(this, AQuorvixTeam, ALoginName, ATag);
}

void TQuorvixClient::DoJoinTeamResponse(int ATeamID, const QString& ALoginName, const QString& ATag, bool AAcceptted)
{
    if (OnJoinTeamResponse)
        OnJoinTeamResponse(this, ATeamID, ALoginName, ATag, AAcceptted);
}

// A null message, or one for a team the model does not list, is dropped before the handler. Room
// messages have no such check.
void TQuorvixClient::DoSendedTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)
{
    if (!QuorvixTeamMessage || !TeamListed(QuorvixTeamMessage->TeamID))
        return;
    if (OnSendedTeamMessage)
        OnSendedTeamMessage(this, QuorvixTeamMessage);
}

void TQuorvixClient::DoSendedRoomMessage(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)
{
    if (OnSendedRoomMessage)
        OnSendedRoomMessage(this, QuorvixRoomMessage);
}

// The same guard applies to incoming team messages: a null pointer or an unlisted team ID means
// the program never hears of the message.
void TQuorvixClient::DoReceivedTeamMessage(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)
{
    if (!QuorvixTeamMessage || !TeamListed(QuorvixTeamMessage->TeamID))
        return;
    if (OnReceivedTeamMessage)
        OnReceivedTeamMessage(this, QuorvixTeamMessage);
}

void TQuorvixClient::DoReceivedRoomMessage(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)
{
    if (OnReceivedRoomMessage)
        OnReceivedRoomMessage(this, QuorvixRoomMessage);
}

// Failures are filtered the same way, so a failed send for a team that is no longer listed is not
// reported.
void TQuorvixClient::DoSendTeamMessageFailed(const std::shared_ptr<TQuorvixTeamMessage>& QuorvixTeamMessage)
{
    if (!QuorvixTeamMessage || !TeamListed(QuorvixTeamMessage->TeamID))
        return;
    if (OnSendTeamMessageFailed)
        OnSendTeamMessageFailed(this, QuorvixTeamMessage);
}

void TQuorvixClient::DoSendRoomMessageFailed(const std::shared_ptr<TQuorvixRoomMessage>& QuorvixRoomMessage)
{
    if (OnSendRoomMessageFailed)
        OnSendRoomMessageFailed(this, QuorvixRoomMessage);
}

void TQuorvixClient::DoDownloadTeamFace(const QString& AFileName)
{
    if (OnDownloadTeamFace)
        OnDownloadTeamFace(this, AFileName);
}

void TQuorvixClient::DoReceivedAdversement()
{
    if (OnReceivedAdversement)
        OnReceivedAdversement(this);
}

void TQuorvixClient::DoReceivedSystemMessage(const std::shared_ptr<TQuorvixSystemMessage>& ASystemMessage)
{
    if (OnReceivedSystemMessage)
        OnReceivedSystemMessage(this, ASystemMessage);
}

void TQuorvixClient::DoShakeWindow(const QString& ALoginName)
{
    if (OnShakeWindow)
        OnShakeWindow(this, ALoginName);
}

void TQuorvixClient::DoReceivedCustomMessage(const QString& AContent)
{
    if (OnReceivedCustomMessage)
        OnReceivedCustomMessage(this, AContent);
}

// The procedure name and both argument strings are forwarded as raw text. No parsing is done here.
void TQuorvixClient::DoGetDBProcedureResult(const QString& DBProcedureName, const QString& ArgIn, const QString& ArgOut)
{
    if (OnGetDBProcedureResult)
        OnGetDBProcedureResult(this, DBProcedureName, ArgIn, ArgOut);
}

void TQuorvixClient::DoGetRoomInfo(const std::shared_ptr<TRoom>& ARoom)
{
    if (OnGetRoomInfo)
        OnGetRoomInfo(this, ARoom);
}

void TQuorvixClient::DoComeInRoomResult(int AResult)
{
    if (OnComeInRoomResult)
        OnComeInRoomResult(this, AResult);
}

// AIsManager is forwarded as the int16_t it arrives as, with no conversion to bool. The come-out
// event below does the same.
void TQuorvixClient::DoMyComeInRoom(const QString& ALoginName, int16_t AIsManager)
{
    if (OnMyComeInRoom)
        OnMyComeInRoom(this, ALoginName, AIsManager);
}

void TQuorvixClient::DoMyComeOutRoom(const QString& ALoginName, int16_t AIsManager)
{
    if (OnMyComeOutRoom)
        OnMyComeOutRoom(this, ALoginName, AIsManager);
}

void TQuorvixClient::DoCanRoomTaxis(const QString& ALoginName)
{
    if (OnCanRoomTaxis)
        OnCanRoomTaxis(this, ALoginName);
}

// The transfer parameters, namely the time length, the number and the remote address and port, go
// to the handler unchanged.
void TQuorvixClient::DoCanRoomTransfer(const QString& ALoginName, int16_t ATimeLong, int16_t ANumber, const QString& ARemoteAddress, int ARemotePort)
{
    if (OnCanRoomTransfer)
        OnCanRoomTransfer(this, ALoginName, ATimeLong, ANumber, ARemoteAddress, ARemotePort);
}

void TQuorvixClient::DoRoomErrorCode(int16_t AErrorCode)
{
    if (OnRoomErrorCode)
        OnRoomErrorCode(this, AErrorCode);
}

void TQuorvixClient::DoDropTaxis(const QString& ALoginName)
{
    if (OnDropTaxis)
        OnDropTaxis(this, ALoginName);
}

void TQuorvixClient::DoRoomInvite(const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword)
{
    if (OnRoomInvite)
        OnRoomInvite(this, ARoomCodeNumber, ALoginName, AHasPassword);
}

void TQuorvixClient::DoRoomReject(const QString& ARoomCodeNumber, const QString& ALoginName, bool AHasPassword)
{
    if (OnRoomReject)
        OnRoomReject(this, ARoomCodeNumber, ALoginName, AHasPassword);
}

// This guard and the five friend and group events after it share one rule: with no logged-in user
// the result is dropped, so handlers never update a contact list before login or after it is
// cleared.
void TQuorvixClient::DoAddFriendOK(const std::shared_ptr<TQuorvixUser>& QuorvixUser)
{
    if (!OwnUserExists())
        return;
    if (OnAddFriendOK)
        OnAddFriendOK(this, QuorvixUser);
}

void TQuorvixClient::DoDelFriendOK(const QString& AGroupID, const QString& ALoginName)
{
    if (!OwnUserExists())
        return;
    if (OnDelFriendOK)
        OnDelFriendOK(this, AGroupID, ALoginName);
}

// The old and new group IDs are passed in that order, followed by the login name of the moved
// friend.
void TQuorvixClient::DoMoveFriendOK(const QString& AOldGroupID, const QString& ANewGroupID, const QString& ALoginName)
{
    if (!OwnUserExists())
        return;
    if (OnMoveFriendOK)
        OnMoveFriendOK(this, AOldGroupID, ANewGroupID, ALoginName);
}

void TQuorvixClient::DoAddGroupOK(const QString& AGroupID, const QString& AGroupName)
{
    if (!OwnUserExists())
        return;
    if (OnAddGroupOK)
        OnAddGroupOK(this, AGroupID, AGroupName);
}

void TQuorvixClient::DoDelGroupOK(const QString& AGroupID)
{
    if (!OwnUserExists())
        return;
    if (OnDelGroupOK)
        OnDelGroupOK(this, AGroupID);
}

// A rename is reported with the group's ID and its new name. As with the other group events,
// nothing fires when no user is logged in.
void TQuorvixClient::DoChangeGroupOK(const QString& AGroupID, const QString& AGroupName)
{
    if (!OwnUserExists())
        return;
    if (OnChangeGroupOK)
        OnChangeGroupOK(this, AGroupID, AGroupName);
}
