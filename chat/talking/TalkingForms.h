#pragma once
// The registry of open chat windows, through which the main window finds or
// opens the window of a contact or team. Several main windows may live in
// one process (tests): every routine works on the windows of one host.
#include <QString>
#include <vector>

class ITalkingHost;
class TQuorvixClient;
class TQuorvixTeam;
class TQuorvixUser;
class TTalkingForm;

// Every open chat window of the process, in creation order.
const std::vector<TTalkingForm*>& TalkingFormList();
void RegisterTalkingForm(TTalkingForm* form);
void UnregisterTalkingForm(TTalkingForm* form);

int TalkingFormCount(ITalkingHost* host);
void FreeAllTalkingForms(ITalkingHost* host);
TTalkingForm* FindTalkingForm(ITalkingHost* host, const QString& login);
TTalkingForm* FindTeamTalkingForm(ITalkingHost* host, int teamId);
// Finds or creates the window; none while another open call runs.
TTalkingForm* OpenTalkingFormById(ITalkingHost* host, const QString& login, bool inFront, bool intoBrowser = false);
// As OpenTalkingFormById; a window it creates starts a voice call at once,
// an open one is only brought to the front (when inFront).
TTalkingForm* OpenTalkingFormForAudio(ITalkingHost* host, const QString& login, bool inFront);
// The window an incoming offer or call goes to: the open one, else a new one
// that comes to the front unless the engine made the user busy itself (a
// full-screen program runs). None while another open runs.
TTalkingForm* OpenTalkingFormForRequest(ITalkingHost* host, const QString& login);
// The window an incoming call goes to: as for an offer, but an open window
// behind others is flashed and comes to the front as a new one would.
TTalkingForm* OpenTalkingFormForCall(ITalkingHost* host, const QString& login);
// Whether the user is busy because the engine put him there (auto-busy).
bool IsAutoBusy(TQuorvixClient* client);
TTalkingForm* OpenTeamTalkingForm(ITalkingHost* host, int teamId, bool inFront);
void PlaceAndShowTalkingForm(TTalkingForm* previous, TTalkingForm* form, bool inFront);
void RefreshTalkingFormsForUser(ITalkingHost* host, const TQuorvixUser& user);
void RefreshTeamTalkingForms(ITalkingHost* host, const TQuorvixTeam& team);
// The animated head-picture option changed: every window shows its GIF heads
// again, moving or still.
void RefreshTalkingFormHeadImages(ITalkingHost* host);
// After a login state change: windows of another login are freed, the
// others enabled or disabled.
void EnableTalkingForms(ITalkingHost* host, bool enable);
// The advertisement notice changed: every window of the host reloads its advertisement area.
void RefreshTalkingFormAdverts(ITalkingHost* host);
// "对话窗口总在最前面": every window of the host stays on top or not, and the
// host stores the setting.
void SetTalkingFormsAlwaysOnTop(ITalkingHost* host, bool onTop);
// The window most recently activated, or none.
TTalkingForm* ActiveTalkingForm();
void SetActiveTalkingForm(TTalkingForm* form);
