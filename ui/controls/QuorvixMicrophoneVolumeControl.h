#pragma once
// A track bar whose thumb shows and sets the volume of one recording source,
// the microphone ("MIC") or the stereo mix ("MIX"), and can select it for
// recording through Mute.
#include "ui/controls/QuorvixTrackBar.h"

#include <memory>

class AudioMixer;

class TQuorvixMicrophoneVolumeControl : public TQuorvixTrackBar {
    Q_OBJECT
public:
    explicit TQuorvixMicrophoneVolumeControl(QWidget* parent = nullptr);
    ~TQuorvixMicrophoneVolumeControl() override;

    int DestinationIndex() const { return fDestination; }
    int ConnectionID() const { return fConnectionID; }
    int Mute() const { return fMute; }
    // Writes the chosen source with left = right = Position; mixer errors are ignored.
    void SetMute(int value);
    const QString& TypeName() const { return fTypeName; }
    // Chooses the source by its name and reads its volume.
    void SetTypeName(const QString& value);

    AudioMixer* Mixer() const { return fMixer.get(); }

private:
    void FindDestination();
    void ReadVolume();
    void PositionChanged(QObject* sender);
    void SetPositionQuietly(int value);

    std::unique_ptr<AudioMixer> fMixer;
    int fDestination = -1;
    int fConnectionID = 0;
    int fMute = 0;
    QString fTypeName;
};
