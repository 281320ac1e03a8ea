/*
 * Wraps the ALSA simple mixer interface. The constructor lists the sound cards and opens the first
 * one. OpenDevice sorts the card's active elements into two destinations, playback speakers and
 * capture wave-in. Each destination has at most one own element and a list of connection elements.
 * GetVolume and SetVolume convert between the element's native range and a 0..65535 scale. Socket
 * notifiers on the mixer's poll descriptors handle ALSA events and call DoControlChange when
 * something changed. Close drops the notifiers and destinations before the mixer handle, so
 * OpenDevice can be called again at any time.
 */
#include "ui/audio/AlsaAudioMixer.h"

#include <alsa/asoundlib.h>

#include <cmath>

namespace {

// Maps a native value onto 0..65535 and returns 0 when the range is empty or inverted. In the
// range 0..31, the value 16 gives 16*65535/31 = 33824.5, which rounds to 33825.
int ToScale(long v, long mn, long mx)
{
    if (mx <= mn)
        return 0;
    return int(std::lround(double(v - mn) * 65535.0 / double(mx - mn)));
}

// Clamps to 0..65535, then maps back and rounds. In the range 0..31, 33825 gives 16.0002, which
// rounds to 16, so the value 16 survives the round trip.
long FromScale(int v, long mn, long mx)
{
    return mn + std::lround(double(qBound(0, v, 65535)) * double(mx - mn) / 65535.0);
}

}  // namespace

TAlsaAudioMixer::TAlsaAudioMixer()
{
    int card = -1;
    // Starting from -1, snd_card_next returns the first card and sets -1 after the last one. An
    // error also ends the listing.
    while (snd_card_next(&card) == 0 && card >= 0)
        fCards.push_back(card);
    if (!fCards.empty())
        OpenDevice(0);
}

TAlsaAudioMixer::~TAlsaAudioMixer()
{
    Close();
}

void TAlsaAudioMixer::Close()
{
    // The notifiers are destroyed first, so none is left watching a descriptor of the handle that
    // is closed next.
    fNotifiers.clear();
    fDestinations.clear();
    if (fMixer)
        snd_mixer_close(fMixer);
    fMixer = nullptr;
}

void TAlsaAudioMixer::OpenDevice(int id)
{
    Close();
    // An out-of-range id leaves the mixer closed and no destinations listed.
    if (id < 0 || id >= int(fCards.size()))
        return;
    // The id indexes fCards; the card number ALSA reports is used to build the name.
    const QByteArray name = "hw:" + QByteArray::number(fCards[id]);
    if (snd_mixer_open(&fMixer, 0) < 0) {
        fMixer = nullptr;
        return;
    }
    if (snd_mixer_attach(fMixer, name.constData()) < 0 || snd_mixer_selem_register(fMixer, nullptr, nullptr) < 0
        || snd_mixer_load(fMixer) < 0) {
        snd_mixer_close(fMixer);
        fMixer = nullptr;
        return;
    }
    Destination speakers{ctSpeakers, false, nullptr, {}};
    Destination waveIn{ctWaveIn, true, nullptr, {}};
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(fMixer); e; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e))
            continue;
        const QString n = QString::fromLocal8Bit(snd_mixer_selem_get_name(e));
        if (snd_mixer_selem_has_playback_volume(e)) {
            // Only the first active playback element named Master, PCM or Speaker becomes the own
            // line. Any later match becomes a connection: with Master first, PCM is a connection.
            if (!speakers.own && (n == QLatin1String("Master") || n == QLatin1String("PCM") || n == QLatin1String("Speaker")))
                speakers.own = e;
            else
                speakers.connections.push_back(e);
        }
        // An element with both playback and capture controls is listed in both destinations.
        if (snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e)) {
            if (!waveIn.own && n == QLatin1String("Capture"))
                waveIn.own = e;
            else
                waveIn.connections.push_back(e);
        }
    }
    // Both destinations are always added, even when they have no elements, so DestinationCount is
    // 2 while a card is open.
    fDestinations.push_back(speakers);
    fDestinations.push_back(waveIn);

    // A negative count yields an empty vector and no notifiers.
    const int count = snd_mixer_poll_descriptors_count(fMixer);
    std::vector<pollfd> fds(size_t(qMax(count, 0)));
    if (count > 0 && snd_mixer_poll_descriptors(fMixer, fds.data(), unsigned(count)) >= 0) {
        for (const pollfd& fd : fds) {
            auto n = std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read);
            QObject::connect(n.get(), &QSocketNotifier::activated, [this] {
                // Events are handled only while a mixer is open, and DoControlChange is called
                // only when ALSA reports changes.
                if (fMixer && snd_mixer_handle_events(fMixer) > 0)
                    DoControlChange();
            });
            fNotifiers.push_back(std::move(n));
        }
    }
}

int TAlsaAudioMixer::DeviceCount() const { return int(fCards.size()); }
int TAlsaAudioMixer::DestinationCount() const { return int(fDestinations.size()); }

const TAlsaAudioMixer::Destination& TAlsaAudioMixer::Dest(int destination) const
{
    // Bad indices throw TMixerError instead of returning a value.
    if (destination < 0 || destination >= int(fDestinations.size()))
        throw TMixerError("no such mixer destination");
    return fDestinations[destination];
}

_snd_mixer_elem* TAlsaAudioMixer::Elem(int destination, int connection) const
{
    const Destination& d = Dest(destination);
    // The connection -1 selects the destination's own line, which may be missing.
    if (connection == -1) {
        if (!d.own)
            throw TMixerError("mixer line has no control");
        return d.own;
    }
    if (connection < 0 || connection >= int(d.connections.size()))
        throw TMixerError("no such mixer connection");
    return d.connections[connection];
}

int TAlsaAudioMixer::DestinationType(int destination) const { return Dest(destination).type; }
int TAlsaAudioMixer::ConnectionCount(int destination) const { return int(Dest(destination).connections.size()); }

QString TAlsaAudioMixer::ConnectionName(int destination, int connection) const
{
    // The name is cut to at most 64 characters.
    return QString::fromLocal8Bit(snd_mixer_selem_get_name(Elem(destination, connection))).left(64);
}

void TAlsaAudioMixer::GetVolume(int destination, int connection, int& left, int& right, int& mute)
{
    snd_mixer_elem_t* e = Elem(destination, connection);
    const bool capture = Dest(destination).capture;
    // The value -1 means "not available": a missing volume leaves left and right at -1, and a
    // missing or unreadable switch leaves mute at -1.
    left = right = mute = -1;
    long mn = 0, mx = 0, l = 0, r = 0;
    if (capture ? snd_mixer_selem_has_capture_volume(e) : snd_mixer_selem_has_playback_volume(e)) {
        int err = capture ? snd_mixer_selem_get_capture_volume_range(e, &mn, &mx)
                          : snd_mixer_selem_get_playback_volume_range(e, &mn, &mx);
        if (err >= 0)
            err = capture ? snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &l)
                          : snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &l);
        // A mono element reports the left value for both channels.
        r = l;
        const bool mono = capture ? snd_mixer_selem_is_capture_mono(e) : snd_mixer_selem_is_playback_mono(e);
        if (err >= 0 && !mono)
            err = capture ? snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, &r)
                          : snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, &r);
        // Any failure in range or channel reads throws with ALSA's error text.
        if (err < 0)
            throw TMixerError(snd_strerror(err));
        left = ToScale(l, mn, mx);
        right = ToScale(r, mn, mx);
    }
    int sw = 0;
    // Which switch is read depends on the destination's direction, not on what the element also
    // offers.
    if (capture && snd_mixer_selem_has_capture_switch(e)) {
        if (snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &sw) >= 0)
            mute = sw ? 1 : 0;  // selected for recording
    } else if (!capture && snd_mixer_selem_has_playback_switch(e)) {
        if (snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &sw) >= 0)
            mute = sw ? 0 : 1;  // the switch is "on", mute is its opposite
    }
}

void TAlsaAudioMixer::SetVolume(int destination, int connection, int left, int right, int mute)
{
    snd_mixer_elem_t* e = Elem(destination, connection);
    const bool capture = Dest(destination).capture;
    int err = 0;
    // A negative left skips the volume, and a negative right copies left. Values outside 0..65535
    // are clamped by FromScale.
    if (left >= 0) {
        if (right < 0)
            right = left;
        long mn = 0, mx = 0;
        if (capture && snd_mixer_selem_has_capture_volume(e)) {
            err = snd_mixer_selem_get_capture_volume_range(e, &mn, &mx);
            if (err >= 0)
                err = snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, FromScale(left, mn, mx));
            if (err >= 0 && !snd_mixer_selem_is_capture_mono(e))
                err = snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, FromScale(right, mn, mx));
        } else if (!capture && snd_mixer_selem_has_playback_volume(e)) {
            err = snd_mixer_selem_get_playback_volume_range(e, &mn, &mx);
            if (err >= 0)
                err = snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, FromScale(left, mn, mx));
            if (err >= 0 && !snd_mixer_selem_is_playback_mono(e))
                err = snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, FromScale(right, mn, mx));
        }
    }
    // The switch is written only if the volume step succeeded, and a negative mute leaves it
    // unchanged. On capture, mute 1 turns the switch on, which is the reverse of playback and
    // matches GetVolume.
    if (err >= 0 && mute >= 0) {
        if (capture && snd_mixer_selem_has_capture_switch(e))
            err = snd_mixer_selem_set_capture_switch_all(e, mute ? 1 : 0);
        else if (!capture && snd_mixer_selem_has_playback_switch(e))
            err = snd_mixer_selem_set_playback_switch_all(e, mute ? 0 : 1);
    }
    // Only the first failing ALSA call is reported, because later steps are skipped once err is
    // negative.
    if (err < 0)
        throw TMixerError(snd_strerror(err));
}
