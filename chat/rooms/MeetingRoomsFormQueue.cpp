// The room window's microphone queue, speaker slots, voice links, frames
// and levels.
#include "chat/rooms/MeetingRoomsForm.h"

#include "chat/display/ChatWindowParts.h"

#include "chat/recording/RoomRecorder.h"
#include "chat/rooms/RoomMessageBox.h"
#include "chat/rooms/RoomTiming.h"
#include "engine/core/QuorvixClient.h"
#include "engine/media/RoomAudioTransmitter.h"
#include "ui/controls/QuorvixPeakControl.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// A microphone request is refused once the queue holds 3 entries, since 3 + 1 > 3.
constexpr int kMostQueued = 3;
}

// The slot accessors take 1..6. Through at(), any other number throws std::out_of_range.
QString TMeetingRoomsForm::SlotName(int slot) const { return fSlots.at(std::size_t(slot - 1)).Name->text(); }
int TMeetingRoomsForm::SlotLevel(int slot) const { return fSlots.at(std::size_t(slot - 1)).Meter->PeakValue(); }
QWidget* TMeetingRoomsForm::SlotMeter(int slot) const { return fSlots.at(std::size_t(slot - 1)).Meter; }
QImage TMeetingRoomsForm::SlotPicture(int slot) const
{
    return fSlots.at(std::size_t(slot - 1)).Picture->pixmap().toImage();
}

void TMeetingRoomsForm::RefreshTaxisView()
{
    // The tree is rebuilt from scratch on every change. An entry without a slot shows the waiting
    // text and no place. An entry with a slot shows CountdownText once it is counted, and the bare
    // seconds before that.
    fTaxisView->clear();
    for (const TRoomTaxis& e : fQueue.Entries()) {
        QString time = QStringLiteral("排队中"), place;
        if (e.Slot > 0) {
            time = e.Counted ? RoomRules::CountdownText(e.Seconds) : QString::number(e.Seconds);
            place = QString::number(e.Slot) + QStringLiteral("号窗口");
        }
        new QTreeWidgetItem(fTaxisView, {e.Login, time, place});
    }
}

// ---- Voice links ----

void TMeetingRoomsForm::OpenVoiceLink(const QString& login, int port, bool sender)
{
    TQuorvixClient* c = fHost->Client();
    // With no client or no positive port, nothing is opened.
    if (!c || port <= 0)
        return;
    // A sender link is kept in fOwnAudio. For a receiving link only the lower-cased login is
    // recorded, and later freeing goes by login through FreeTransmitter.
    auto link = TRoomAudioTransmitter::Create(login, port, c->ServerAddress(), sender, c);
    if (sender)
        fOwnAudio = link;
    else
        fOpenedLinks.insert(login.toLower());
}

void TMeetingRoomsForm::FreeVoiceLink(const QString& login)
{
    TQuorvixClient* c = fHost->Client();
    if (SameLogin(login, OwnLogin()))
        return;  // the own sender goes only with FreeOwnAudio
    if (c)
        TRoomAudioTransmitter::FreeTransmitter(c, login);
    // The login is forgotten even with no client, so OpenedVoiceLinks stops listing it.
    fOpenedLinks.remove(login.toLower());
}

void TMeetingRoomsForm::FreeOwnAudio()
{
    if (!fOwnAudio)
        return;
    if (TQuorvixClient* c = fHost->Client())
        TRoomAudioTransmitter::FreeTransmitter(c, fOwnAudio->LoginName);
    fOwnAudio.reset();
}

void TMeetingRoomsForm::FreeAllVoiceLinks()
{
    // values() yields a copy, which is needed because FreeVoiceLink removes entries from the set
    // during the loop.
    for (const QString& login : fOpenedLinks.values())
        FreeVoiceLink(login);
    FreeOwnAudio();
}

// ---- Slots ----

void TMeetingRoomsForm::ClearSlot(int slot, bool audioOn)
{
    TSlot& s = fSlots[std::size_t(slot - 1)];
    // Resets a slot to the placeholder picture, a zero meter and hidden video; audioOn decides the
    // audio state and its playback.
    s.Picture->setPixmap(QPixmap(fHost->ProgramFolder() + QStringLiteral("Images/worldCam.bmp")));
    s.Meter->SetPeakValue(0);
    SetVideoDisplay(slot, false);
    SetAudioDisplay(slot, audioOn);
}

void TMeetingRoomsForm::SetVideoDisplay(int slot, bool on)
{
    // A slot outside 1..SlotCount is ignored here, while the at()-based accessors throw.
    if (slot < 1 || slot > RoomRules::SlotCount)
        return;
    fVideoShown[std::size_t(slot - 1)] = on;
    // The picture tells what a click does: hide the shown video, show the hidden.
    ChatWindowParts::SetButtonPictures(*fSlots[std::size_t(slot - 1)].VideoButton, fHost->ProgramFolder(),
                                       on ? QStringLiteral("Images/video_hide.bmp") : QStringLiteral("Images/video_display.bmp"),
                                       on ? QStringLiteral("Images/video_hide_h.bmp") : QStringLiteral("Images/video_display_h.bmp"));
}

void TMeetingRoomsForm::SetAudioDisplay(int slot, bool on)
{
    if (slot < 1 || slot > RoomRules::SlotCount)
        return;
    fAudioOn[std::size_t(slot - 1)] = on;
    TSlot& s = fSlots[std::size_t(slot - 1)];
    ChatWindowParts::SetButtonPictures(*s.AudioButton, fHost->ProgramFolder(),
                                       on ? QStringLiteral("Images/audio_display.bmp") : QStringLiteral("Images/audio_hide.bmp"),
                                       on ? QStringLiteral("Images/audio_display_h.bmp") : QStringLiteral("Images/audio_hide_h.bmp"));
    // Turning audio off zeroes the meter at once, without waiting for a new level.
    if (!on)
        s.Meter->SetPeakValue(0);
    TQuorvixClient* c = fHost->Client();
    if (!c)
        return;
    // Playback starts or stops for every queue entry sitting in this slot.
    for (const TRoomTaxis& e : fQueue.Entries())
        if (e.Slot == slot) {
            if (on)
                TRoomAudioTransmitter::StartPlaying(c, e.Login);
            else
                TRoomAudioTransmitter::StopPlaying(c, e.Login);
        }
}

void TMeetingRoomsForm::ShowFrame(const QString& login, const QImage& bitmap)
{
    try {
        const TRoomTaxis* e = fQueue.Find(login);
        if (!e || e->Slot == 0)
            return;
        // While recording, the frame always goes to the recorder under its slot number, even when
        // the slot's video is hidden.
        if (VideoShown(e->Slot))
            fSlots[std::size_t(e->Slot - 1)].Picture->setPixmap(QPixmap::fromImage(bitmap));
        if (fRecorder && fRecorder->Recording())
            fRecorder->AddFrame(e->Slot, bitmap);
    } catch (...) {
        // A frame that cannot be shown or recorded is dropped.
    }
}

void TMeetingRoomsForm::RoomCapturedVideoImage(const QString& login, const QImage& bitmap) { ShowFrame(login, bitmap); }
void TMeetingRoomsForm::RoomReceivedVideoImage(const QString& login, const QImage& bitmap) { ShowFrame(login, bitmap); }

void TMeetingRoomsForm::RoomCalculatedVolume(const QString& login, int level)
{
    const TRoomTaxis* e = fQueue.Find(login);
    // The level is clamped to 0..65535. Logins without a slot are ignored.
    if (e && e->Slot > 0)
        fSlots[std::size_t(e->Slot - 1)].Meter->SetPeakValue(qBound(0, level, 65535));
}

// ---- The microphone button and the queue events ----

void TMeetingRoomsForm::btnTaxisClick()
{
    TQuorvixClient* c = fHost->Client();
    if (!fRoom || !c)
        return;
    // When asking, the request is refused if the queue is full. Otherwise it is sent, the button
    // changes and the keep-alive timer starts. When giving back, the own sender is freed before
    // DropRoomTaxis.
    if (!fTaxisRequested) {
        if (fQueue.Count() + 1 > kMostQueued) {
            RoomMessageBox(this, QStringLiteral("现在没有空闲的麦！"));
            return;
        }
        c->RequestRoomTaxis();
        ShowTaxisRequested(true);
        fRoomCheck.start(RoomTiming().KeepAliveInterval);
        fTaxisRequested = true;
    } else {
        FreeOwnAudio();
        c->DropRoomTaxis();
        ShowTaxisRequested(false);
        fRoomCheck.stop();
        fTaxisRequested = false;
    }
}

void TMeetingRoomsForm::ShowTaxisRequested(bool requested)
{
    // The caption stays for the hint and for readers of the screen; the picture is what shows.
    fTaxisButton->setText(requested ? QStringLiteral("放麦") : QStringLiteral("排麦"));
    const QPixmap picture(fHost->ProgramFolder() +
                          (requested ? QStringLiteral("Images/mai2.bmp") : QStringLiteral("Images/mai1.bmp")));
    fTaxisButton->setIcon(QIcon(picture));
    // If the picture fails to load, the icon size is left as it was.
    if (!picture.isNull())
        fTaxisButton->setIconSize(picture.size());
}

// This changes only the button, the flag and the keep-alive timer. Callers free the own sender and
// tell the server when needed.
void TMeetingRoomsForm::ResetMicButton()
{
    ShowTaxisRequested(false);
    fTaxisRequested = false;
    fRoomCheck.stop();
}

void TMeetingRoomsForm::CanRoomTaxis(const QString& login)
{
    // The view is refreshed only when Join reports a change.
    if (fQueue.Join(login))
        RefreshTaxisView();
}

void TMeetingRoomsForm::CanRoomTransfer(const QString& login, int minutes, int slot, const QString&, int port)
{
    // A slot that ValidSlot turns into 0 gives the login at most a queue place.
    slot = RoomRules::ValidSlot(slot);
    if (slot == 0) {
        // No slot to speak in: at most a place in the queue.
        CanRoomTaxis(login);
        return;
    }
    // A slot another login holds is taken over: its link and name go.
    if (const QString holder = fSlotLogin[std::size_t(slot - 1)]; !holder.isEmpty() && !SameLogin(holder, login))
        FreeVoiceLink(holder);
    const bool added = fQueue.Grant(login, minutes, slot);
    // The slot's name is rewritten only for a new entry or a slot with no name, while fSlotLogin
    // always takes the granted login.
    if (added || fSlotLogin[std::size_t(slot - 1)].isEmpty())
        fSlots[std::size_t(slot - 1)].Name->setText(NameOf(login));
    fSlotLogin[std::size_t(slot - 1)] = login;
    RefreshTaxisView();
    const bool own = login == OwnLogin();
    // An answered own request stops the keep-alive and opens the own sender once; an existing
    // fOwnAudio is kept.
    if (fTaxisRequested && own) {
        fRoomCheck.stop();
        if (!fOwnAudio)
            OpenVoiceLink(login, port, true);
    }
    // Only other logins get a receiving link; the own login never plays back its own voice.
    if (!SameLogin(login, OwnLogin()))
        OpenVoiceLink(login, port, false);
    // Switching audio on after the grant starts playback for the entries now in this slot.
    SetVideoDisplay(slot, true);
    SetAudioDisplay(slot, true);
}

void TMeetingRoomsForm::DropTaxis(const QString& login)
{
    int slot = 0;
    if (const auto gone = fQueue.Drop(login))
        slot = gone->Slot;
    // The slot may have gone with the countdown already: it still holds the name.
    for (int i = 1; i <= RoomRules::SlotCount && slot == 0; ++i)
        if (SameLogin(fSlotLogin[std::size_t(i - 1)], login))
            slot = i;
    // The slot is cleared with its audio state left on, and both its name and its holder are
    // emptied.
    if (slot > 0) {
        ClearSlot(slot, true);
        fSlots[std::size_t(slot - 1)].Name->clear();
        fSlotLogin[std::size_t(slot - 1)].clear();
    }
    if (SameLogin(login, OwnLogin()))
        FreeOwnAudio();
    else
        FreeVoiceLink(login);
    RefreshTaxisView();
}

void TMeetingRoomsForm::RoomErrorCode(int code)
{
    // Code 1 frees the own sender and resets the button without telling the server, unlike giving
    // back by hand. Codes 2 and 3 only post a notice, and any other code is ignored.
    switch (code) {
    case 1:
        // Also while speaking: the microphone goes as when it is given back.
        FreeOwnAudio();
        ResetMicButton();
        break;
    case 2:
        ShowQueueNotice(QStringLiteral("请等待中转"));
        break;
    case 3:
        ShowQueueNotice(QStringLiteral("邀请用户名不存在"));
        break;
    default:
        break;
    }
}

void TMeetingRoomsForm::CountdownTick()
{
    // Tick returns the entries whose time ran out.
    const std::vector<TRoomTaxis> expired = fQueue.Tick();
    for (const TRoomTaxis& e : expired) {
        // If the own login's time runs out while a request is pending, the button is reset, a
        // notice shows, the own sender is freed and the server is told the microphone is given
        // back.
        if (fTaxisRequested && e.Login == OwnLogin()) {
            ResetMicButton();
            ShowQueueNotice(QStringLiteral("您的排麦时间已经到时!"));
            FreeOwnAudio();
            if (TQuorvixClient* c = fHost->Client())
                c->DropRoomTaxis();
        }
        // Each expired slot is cleared with audio off, but its name and fSlotLogin stay. That is
        // why DropTaxis also searches the slot logins.
        ClearSlot(e.Slot, false);
    }
    RefreshTaxisView();
}
