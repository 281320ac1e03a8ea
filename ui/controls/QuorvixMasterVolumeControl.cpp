/*
 * Binds the track bar position to the master volume in both directions. Moving the thumb writes
 * through SetMasterVolume, and mixer change notifications read the volume back with OnChange
 * detached so the reading is not written out again. Any std::exception during construction
 * disables the control.
 */
#include "ui/controls/QuorvixMasterVolumeControl.h"

#include "ui/audio/AudioMixer.h"

TQuorvixMasterVolumeControl::TQuorvixMasterVolumeControl(QWidget* parent) : TQuorvixTrackBar(parent)
{
    try {
        fMixer = CreateAudioMixer();
        // The position is set before OnChange is attached, so the initial reading is not written
        // back.
        SetPosition(int(GetMasterVolume()));
        OnChange = [this](QObject* s) { PositionChanged(s); };
        if (fMixer)
            fMixer->OnControlChange = [this] { MixerChanged(); };
    } catch (const std::exception&) {
        setEnabled(false);
    }
}

TQuorvixMasterVolumeControl::~TQuorvixMasterVolumeControl()
{
    if (fMixer)
        fMixer->OnControlChange = nullptr;
}

void TQuorvixMasterVolumeControl::PositionChanged(QObject*)
{
    try {
        // Only the low 16 bits are written, e.g. a position of 70000 writes 4464.
        SetMasterVolume(static_cast<unsigned short>(Position() & 0xFFFF));
    } catch (const std::exception&) {
        // Show 0 without writing it back.
        OnChange = nullptr;
        SetPosition(0);
        OnChange = [this](QObject* s) { PositionChanged(s); };
    }
}

void TQuorvixMasterVolumeControl::MixerChanged()
{
    OnChange = nullptr;
    auto restore = [this] { OnChange = [this](QObject* s) { PositionChanged(s); }; };
    // OnChange is restored on both the success and the failure path before the exception is
    // rethrown.
    try {
        SetPosition(int(GetMasterVolume()));
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
