#pragma once
// A track bar whose thumb shows and sets the speakers' master volume.
#include "ui/controls/QuorvixTrackBar.h"

#include <memory>

class AudioMixer;

class TQuorvixMasterVolumeControl : public TQuorvixTrackBar {
    Q_OBJECT
public:
    explicit TQuorvixMasterVolumeControl(QWidget* parent = nullptr);
    ~TQuorvixMasterVolumeControl() override;

    AudioMixer* Mixer() const { return fMixer.get(); }

private:
    void PositionChanged(QObject* sender);
    void MixerChanged();

    std::unique_ptr<AudioMixer> fMixer;
};
