/*
 * Implements the test mixer over a TFakeMixerState that it shares with the test. Every call
 * indexes the state's device fMixerId directly, so changes made through one mixer, or by the test,
 * are seen at once by all others. Dest and Line turn indexes into references and throw TMixerError
 * on bad ones before the failure flags are consulted. SetVolume logs each write that gets past
 * FailWrites, and ChangeFromOutside edits a line and fires OnControlChange.
 */
#include "ui/audio/FakeAudioMixer.h"

TFakeAudioMixer::TFakeAudioMixer(std::shared_ptr<TFakeMixerState> state) : fState(std::move(state)) {}

int TFakeAudioMixer::DeviceCount() const { return int(fState->Devices.size()); }

// Nothing to open: each call reads the state through fMixerId, which SetMixerId has already set.
void TFakeAudioMixer::OpenDevice(int) {}

int TFakeAudioMixer::DestinationCount() const
{
    // A device index beyond the state's list reports no destinations, so Dest throws instead of
    // indexing out of range.
    if (fMixerId >= DeviceCount())
        return 0;
    return int(fState->Devices[fMixerId].Destinations.size());
}

TFakeMixerDestination& TFakeAudioMixer::Dest(int destination) const
{
    if (destination < 0 || destination >= DestinationCount())
        throw TMixerError("no such destination");
    return fState->Devices[fMixerId].Destinations[destination];
}

TFakeMixerLine& TFakeAudioMixer::Line(int destination, int connection) const
{
    TFakeMixerDestination& d = Dest(destination);
    // Connection -1 maps to the destination's own line.
    if (connection == -1)
        return d.Own;
    if (connection < 0 || connection >= int(d.Connections.size()))
        throw TMixerError("no such connection");
    return d.Connections[connection];
}

int TFakeAudioMixer::DestinationType(int destination) const { return Dest(destination).ComponentType; }

int TFakeAudioMixer::ConnectionCount(int destination) const { return int(Dest(destination).Connections.size()); }

QString TFakeAudioMixer::ConnectionName(int destination, int connection) const
{
    // Names are cut to 64 characters; connection -1 gives the own line's name.
    return Line(destination, connection).Name.left(64);
}

void TFakeAudioMixer::GetVolume(int destination, int connection, int& left, int& right, int& mute)
{
    const TFakeMixerLine& l = Line(destination, connection);
    // Index errors take precedence over FailReads because Line runs first.
    if (fState->FailReads)
        throw TMixerError("read failed");
    left = l.HasVolume ? l.Left : -1;
    right = l.HasVolume ? l.Right : -1;
    mute = l.Mute;
}

void TFakeAudioMixer::SetVolume(int destination, int connection, int left, int right, int mute)
{
    TFakeMixerDestination& d = Dest(destination);
    TFakeMixerLine& l = Line(destination, connection);
    if (fState->FailWrites)
        throw TMixerError("write failed");
    // For example, selecting the microphone of destination 1 on device 0 logs "0/1/0=-1,-1,1".
    fState->Writes << QStringLiteral("%1/%2/%3=%4,%5,%6")
                          .arg(fMixerId).arg(destination).arg(connection).arg(left).arg(right).arg(mute);
    if (left >= 0) {
        l.Left = left;
        // Right -1 copies left: SetVolume(0, -1, 100, -1, -1) stores 100 on both channels.
        l.Right = right >= 0 ? right : left;
    }
    if (mute >= 0) {
        // On a selector destination, a real connection's mute value first clears every connection.
        // Setting 1 thus leaves exactly one source selected, and 0 leaves none.
        if (d.HasSelector && connection >= 0) {
            // A selector records from one source at a time.
            for (auto& c : d.Connections)
                c.Mute = 0;
        }
        l.Mute = mute;
    }
}

void TFakeAudioMixer::ChangeFromOutside(int destination, int connection, int left, int right)
{
    TFakeMixerLine& l = Line(destination, connection);
    l.Left = left;
    l.Right = right;
    // Bypasses the Writes log and the failure flags, so tests can tell outside changes from the
    // mixer's own.
    DoControlChange();
}

std::shared_ptr<TFakeMixerState> TFakeMixerState::SoundCards()
{
    auto state = std::make_shared<TFakeMixerState>();
    TFakeMixerDevice device;
    TFakeMixerDestination speakers;
    speakers.ComponentType = AudioMixer::ctSpeakers;
    speakers.Own = {QStringLiteral("Master"), 40000, 40000, 0};
    TFakeMixerDestination waveIn;
    waveIn.ComponentType = AudioMixer::ctWaveIn;
    waveIn.HasSelector = true;
    waveIn.Connections = {{QStringLiteral("MIC"), 30000, 30000, 0}};
    device.Destinations = {speakers, waveIn};
    // The device is copied twice, so the two cards' vectors are independent and a write to one
    // leaves the other unchanged.
    state->Devices = {device, device};
    return state;
}
