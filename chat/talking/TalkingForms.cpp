/*
 * Keeps one process-wide list of open chat windows and answers each query for one host by
 * filtering that list, so several hosts can share it. The open routines first look for a window of
 * the same contact or team. Otherwise they create one, record the host's current login on it, aim
 * it, and place it offset from the host's last window. A flag refuses nested open calls while one
 * runs. Most refresh routines and the enable routine delete windows left from another login before
 * they touch the rest, and the active window is held through a QPointer.
 */
#include "chat/talking/TalkingForms.h"

#include "chat/talking/TalkingForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>

namespace {

// A function-local static, so the list exists before the first registration whatever order other
// statics start in. RegisterTalkingForm appends, so the list keeps creation order.
std::vector<TTalkingForm*>& List()
{
    static std::vector<TTalkingForm*> list;
    return list;
}

// Set only while a TOpeningGuard lives. The open routines return null while it is set, so an open
// call reached from inside another open does not nest.
bool gOpening = false;
QPointer<TTalkingForm> gActive;

// Cleared on every way out of an open routine.
struct TOpeningGuard {
    TOpeningGuard() { gOpening = true; }
    ~TOpeningGuard() { gOpening = false; }
};

// Returns a new vector, so callers can delete windows while looping over it even if deleting
// changes the registry.
std::vector<TTalkingForm*> FormsOf(ITalkingHost* host)
{
    std::vector<TTalkingForm*> forms;
    for (TTalkingForm* f : List())
        if (f->Host() == host)
            forms.push_back(f);
    return forms;
}

// True only when the window recorded a login, the host has a client, and the two logins differ
// ignoring case. A window with no recorded login, or a host with no client, counts as belonging to
// the current login.
bool OfOtherLogin(TTalkingForm* f)
{
    TQuorvixClient* c = f->Host()->Client();
    return !f->OwnerLogin().isEmpty() && c && f->OwnerLogin().compare(c->LoginName(), Qt::CaseInsensitive) != 0;
}

void BringToFront(TTalkingForm* f)
{
    if (f->isMinimized())
        f->showNormal();
    f->show();
    f->raise();
    f->activateWindow();
}

// The newest window of the host, used as the anchor for placing a new one; null when the host has
// none.
TTalkingForm* LastOf(ITalkingHost* host)
{
    const auto forms = FormsOf(host);
    return forms.empty() ? nullptr : forms.back();
}

// The open window (brought to the front when asked), or a new one of the
// host's login that aim points at its contact or team, placed by the last one.
template <class Aim>
TTalkingForm* ShowOrOpen(ITalkingHost* host, TTalkingForm* open, bool inFront, Aim aim)
{
    if (open) {
        if (inFront)
            BringToFront(open);
        return open;
    }
    // Read before the new window exists, so the anchor is always an older window.
    TTalkingForm* previous = LastOf(host);
    auto* f = new TTalkingForm(host);
    // Without a client the owner login stays empty, and OfOtherLogin then never treats the window
    // as one of another login.
    if (TQuorvixClient* c = host->Client())
        f->SetOwnerLogin(c->LoginName());
    aim(f);
    f->LoadMyHeadImage();
    PlaceAndShowTalkingForm(previous, f, inFront);
    return f;
}

}  // namespace

const std::vector<TTalkingForm*>& TalkingFormList() { return List(); }

void RegisterTalkingForm(TTalkingForm* form) { List().push_back(form); }

void UnregisterTalkingForm(TTalkingForm* form)
{
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), form), list.end());
}

int TalkingFormCount(ITalkingHost* host) { return int(FormsOf(host).size()); }

// Loops over a copy, so each delete leaves the loop intact even when a window removes itself from
// the registry.
void FreeAllTalkingForms(ITalkingHost* host)
{
    for (TTalkingForm* f : FormsOf(host))
        delete f;
}

// Matches one-to-one windows only, comparing logins ignoring case; the first match in creation
// order wins.
TTalkingForm* FindTalkingForm(ITalkingHost* host, const QString& login)
{
    for (TTalkingForm* f : FormsOf(host))
        if (!f->TeamMode() && f->PeerLogin().compare(login, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TTalkingForm* FindTeamTalkingForm(ITalkingHost* host, int teamId)
{
    for (TTalkingForm* f : FormsOf(host))
        if (f->TeamMode() && f->TeamID() == teamId)
            return f;
    return nullptr;
}

TTalkingForm* OpenTalkingFormById(ITalkingHost* host, const QString& login, bool inFront, bool /*intoBrowser*/)
{
    // The browser's window belongs to another process here: a window asked
    // for by the browser opens in front on its own.
    if (gOpening || login.trimmed().isEmpty())
        return nullptr;
    // Keeps gOpening set until the return, including while the new window is set up and shown.
    const TOpeningGuard guard;
    return ShowOrOpen(host, FindTalkingForm(host, login), inFront, [&](TTalkingForm* f) { f->SetPeer(login); });
}

TTalkingForm* OpenTalkingFormForAudio(ITalkingHost* host, const QString& login, bool inFront)
{
    // Checked before the lookup, so a call made during an open returns null even when a window
    // already exists.
    if (gOpening)
        return nullptr;
    if (TTalkingForm* f = FindTalkingForm(host, login)) {
        if (inFront)
            BringToFront(f);
        return f;
    }
    // Only a newly created window starts audio. The result can still be null when the login is
    // blank.
    TTalkingForm* f = OpenTalkingFormById(host, login, inFront);
    if (f)
        f->actAudioExecute();
    return f;
}

bool IsAutoBusy(TQuorvixClient* client)
{
    if (!client || !client->AutoStateActive)
        return false;
    const auto me = client->Myself();
    // Auto-busy needs the client's automatic state to be active, the user's state to be 2, and
    // that leave message, compared ignoring case.
    return me && me->State == 2 && me->LeaveMessage.compare(QStringLiteral("忙碌"), Qt::CaseInsensitive) == 0;
}

TTalkingForm* OpenTalkingFormForRequest(ITalkingHost* host, const QString& login)
{
    if (TTalkingForm* f = FindTalkingForm(host, login))
        return f;
    // A new window comes up in front unless the user is auto-busy, in which case it starts
    // minimized.
    return OpenTalkingFormById(host, login, !IsAutoBusy(host->Client()));
}

TTalkingForm* OpenTalkingFormForCall(ITalkingHost* host, const QString& login)
{
    TTalkingForm* open = FindTalkingForm(host, login);
    if (!open)
        return OpenTalkingFormForRequest(host, login);
    // Flashed before it comes up: a window in front asks for no attention.
    open->FlashWindow();
    if (!IsAutoBusy(host->Client()))
        BringToFront(open);
    return open;
}

TTalkingForm* OpenTeamTalkingForm(ITalkingHost* host, int teamId, bool inFront)
{
    if (gOpening)
        return nullptr;
    const TOpeningGuard guard;
    return ShowOrOpen(host, FindTeamTalkingForm(host, teamId), inFront, [&](TTalkingForm* f) { f->SetTeam(teamId); });
}

// With a previous window at (300,200), a 560×480 form and a 1920×1040 area, the new window goes to
// (320,220). If 320+560 or 220+480 ran past the area's width or height, it would go to (0,0).
// Without a primary screen a 1024×768 area is assumed. A window not wanted in front is shown
// minimized.
void PlaceAndShowTalkingForm(TTalkingForm* previous, TTalkingForm* form, bool inFront)
{
    if (previous) {
        QRect area(0, 0, 1024, 768);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        QPoint p = previous->pos() + QPoint(20, 20);
        if (p.x() + form->width() > area.width() || p.y() + form->height() > area.height())
            p = QPoint(0, 0);
        form->move(p);
    }
    if (inFront) {
        BringToFront(form);
    } else {
        form->showMinimized();
    }
}

// Walks newest first. Windows of another login are freed. Team windows refresh the member, and
// one-to-one windows reload the peer only when the login matches exactly, case included.
void RefreshTalkingFormsForUser(ITalkingHost* host, const TQuorvixUser& user)
{
    auto forms = FormsOf(host);
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        TTalkingForm* f = *it;
        if (OfOtherLogin(f)) {
            delete f;
            continue;
        }
        f->LoadMyHeadImage();
        if (f->TeamMode())
            f->RefreshTeamMember(user);
        else if (f->PeerLogin() == user.LoginName)
            f->SetPeer(user.LoginName);
    }
}

// Stops at the first window of that team. Windows before it in the newest-first walk are still
// purged or reloaded, and the ones after it are not touched.
void RefreshTeamTalkingForms(ITalkingHost* host, const TQuorvixTeam& team)
{
    auto forms = FormsOf(host);
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        TTalkingForm* f = *it;
        if (OfOtherLogin(f)) {
            delete f;
            continue;
        }
        f->LoadMyHeadImage();
        if (f->TeamMode() && f->TeamID() == team.TeamID) {
            f->SetTeam(team.TeamID);
            return;
        }
    }
}

// Windows of another login are skipped here, not freed. A one-to-one window reloads its peer only
// when the client knows that user and the user's head image type is 1. Each window reloads the
// user's own head only when the user's own type is 1.
void RefreshTalkingFormHeadImages(ITalkingHost* host)
{
    TQuorvixClient* c = host->Client();
    const auto me = c ? c->Myself() : nullptr;
    for (TTalkingForm* f : FormsOf(host)) {
        if (OfOtherLogin(f))
            continue;  // a window of an earlier login: the login refresh frees it
        if (!f->TeamMode()) {
            if (const auto peer = c ? c->FindUser(f->PeerLogin()) : nullptr; peer && peer->HeadImageFileType == 1)
                f->SetPeer(peer->LoginName);
        }
        if (me && me->HeadImageFileType == 1)
            f->LoadMyHeadImage();
    }
}

// Disabling stops each window's tasks; enabling refreshes its destination.
void EnableTalkingForms(ITalkingHost* host, bool enable)
{
    for (TTalkingForm* f : FormsOf(host)) {
        if (OfOtherLogin(f)) {
            delete f;
            continue;
        }
        f->ClientArea()->setEnabled(enable);
        if (enable)
            f->RefreshDestination();
        else
            f->StopAllTasks();
    }
}

void RefreshTalkingFormAdverts(ITalkingHost* host)
{
    for (TTalkingForm* f : FormsOf(host))
        f->LoadAdvert();
}

// The host records the setting first, then each window of the host applies it.
void SetTalkingFormsAlwaysOnTop(ITalkingHost* host, bool onTop)
{
    host->SetTalkingFormAlwaysOnTop(onTop);
    for (TTalkingForm* f : FormsOf(host))
        f->ApplyAlwaysOnTop(onTop);
}

// Reads null once that window is destroyed, because gActive is a QPointer.
TTalkingForm* ActiveTalkingForm() { return gActive; }

void SetActiveTalkingForm(TTalkingForm* form) { gActive = form; }
