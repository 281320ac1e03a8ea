/*
 * Ties the track bar to one recording connection of the mixer. Construction selects mixer id 1,
 * picks its first destination of wave-in or digital type and, if the connection id fits, reads the
 * volume; SetTypeName later picks the connection by name and reads again. Position changes made by
 * the code detach OnChange, so only user moves reach PositionChanged, which writes Position to
 * both channels with the stored mute value. Failed reads or writes show 0, and failures during
 * construction disable the control.
 */
#include "ui/controls/QuorvixMicrophoneVolumeControl.h"

#include "ui/audio/AudioMixer.h"

TQuorvixMicrophoneVolumeControl::TQuorvixMicrophoneVolumeControl(QWidget* parent) : TQuorvixTrackBar(parent)
{
    try {
        fMixer = CreateAudioMixer();
        FindDestination();
        if (fDestination >= 0)
            ReadVolume();
    } catch (const std::exception&) {
        setEnabled(false);
    }
}

TQuorvixMicrophoneVolumeControl::~TQuorvixMicrophoneVolumeControl()
{
    if (fMixer)
        fMixer->OnControlChange = nullptr;
}

void TQuorvixMicrophoneVolumeControl::FindDestination()
{
    // Reset first so that every early return leaves the control with no destination.
    fDestination = -1;
    if (!fMixer) {
        setEnabled(false);
        return;
    }
    fMixer->SetMixerId(1);  // the second device when there are two or more
    for (int d = 0; d < fMixer->DestinationCount(); ++d) {
        const int type = fMixer->DestinationType(d);
        if (type == AudioMixer::ctWaveIn || type == AudioMixer::ctDigital) {
            // The first matching destination wins.
            fDestination = d;
            break;
        }
    }
    if (fDestination < 0) {
        setEnabled(false);
        return;
    }
    // The chosen connection must name an entry of the destination.
    if (fConnectionID < 0 || fConnectionID >= fMixer->ConnectionCount(fDestination)) {
        fConnectionID = -1;
        fDestination = -1;
        setEnabled(false);
    }
}

void TQuorvixMicrophoneVolumeControl::SetPositionQuietly(int value)
{
    // Detaching OnChange keeps this position from being written to the mixer.
    OnChange = nullptr;
    SetPosition(value);
    OnChange = [this](QObject* s) { PositionChanged(s); };
}

void TQuorvixMicrophoneVolumeControl::ReadVolume()
{
    int left = -1, right = -1, mute = -1;
    bool read = false;
    try {
        // Channels the mixer does not report stay at -1 and are skipped below.
        fMixer->GetVolume(fDestination, fConnectionID, left, right, mute);
        fMute = mute;
        read = true;
    } catch (const std::exception&) {
        SetPositionQuietly(0);
    }
    // The callback is installed again on each read, including after a failure, so later mixer
    // changes trigger another read.
    fMixer->OnControlChange = [this] { ReadVolume(); };
    OnChange = nullptr;
    // Values of a failed read are not used.
    if (read && left >= 0)
        SetPosition(left);
    // Position becomes the average of both channels: left 40 and right 60 set 40, then (40 + 60) /
    // 2 = 50.
    if (read && right >= 0)
        SetPosition((Position() + right) / 2);
    OnChange = [this](QObject* s) { PositionChanged(s); };
}

void TQuorvixMicrophoneVolumeControl::PositionChanged(QObject*)
{
    try {
        // Both channels get the same position, together with the last mute value.
        fMixer->SetVolume(fDestination, fConnectionID, Position(), Position(), fMute);
    } catch (const std::exception&) {
        SetPositionQuietly(0);
    }
}

void TQuorvixMicrophoneVolumeControl::SetMute(int value)
{
    // Stored even without a mixer, so later position writes carry it.
    fMute = value;
    if (!fMixer)
        return;
    try {
        fMixer->SetVolume(fDestination, fConnectionID, Position(), Position(), value);
    } catch (const std::exception&) {
    }
}

void TQuorvixMicrophoneVolumeControl::SetTypeName(const QString& value)
{
    fTypeName = value;
    // Without a destination the name is only stored.
    if (fDestination == -1 || !fMixer)
        return;
    const int count = fMixer->ConnectionCount(fDestination);
    if (fTypeName == QLatin1String("MIC")) {
        // The loop does not break, so the last matching connection wins; with no match the
        // connection stays as it was.
        for (int c = 0; c < count; ++c) {
            const QString name = fMixer->ConnectionName(fDestination, c);
            if (name.contains(QStringLiteral("麦克风"))
                || name.contains(QLatin1String("MICROPHONE"), Qt::CaseInsensitive))
                fConnectionID = c;
        }
    } else if (fTypeName == QLatin1String("MIX")) {
        for (int c = 0; c < count; ++c)
            if (fMixer->ConnectionName(fDestination, c).contains(QStringLiteral("混音")))
                fConnectionID = c;
    }
    // Reads again even when the name matched nothing or was neither "MIC" nor "MIX".
    ReadVolume();
}
