/*
 * Implements the shared half of the mixer interface and the master-volume helpers. A process-wide
 * factory picks the backend, which is the ALSA mixer unless another was installed. Each helper
 * creates a fresh mixer, finds the speakers destination on device 0 and reads or writes that
 * destination's own control. Backend errors are rethrown under the fixed messages the header
 * promises.
 */
#include "ui/audio/AudioMixer.h"

#include "ui/audio/AlsaAudioMixer.h"

namespace {

// A function-local static, so the factory exists before its first use. SetAudioMixerFactory
// overwrites it, and CreateAudioMixer consults it on every call.
AudioMixerFactory& Factory()
{
    static AudioMixerFactory factory;
    return factory;
}

// Opens device 0 and finds the speakers line; null when there is none.
std::unique_ptr<AudioMixer> OpenSpeakers(int& destination)
{
    std::unique_ptr<AudioMixer> mixer = CreateAudioMixer();
    // Set before any early return, so a caller sees -1 on every failure path.
    destination = -1;
    if (!mixer || mixer->DeviceCount() <= 0)
        return nullptr;
    destination = mixer->FindDestination(AudioMixer::ctSpeakers);
    if (destination < 0)
        return nullptr;
    return mixer;
}

}  // namespace

void AudioMixer::SetMixerId(int id)
{
    if (id < 0 || id >= DeviceCount())
        return;
    // Stored before OpenDevice runs, so MixerId() and the backend's per-device lookups already
    // name the new device while it opens.
    fMixerId = id;
    OpenDevice(id);
}

int AudioMixer::FindDestination(int componentType) const
{
    for (int d = 0; d < DestinationCount(); ++d)
        if (DestinationType(d) == componentType)
            return d;
    return -1;
}

void SetAudioMixerFactory(AudioMixerFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<AudioMixer> CreateAudioMixer()
{
    if (Factory())
        return Factory()();
    return std::make_unique<TAlsaAudioMixer>();
}

unsigned GetMasterVolume()
{
    int d;
    std::unique_ptr<AudioMixer> mixer = OpenSpeakers(d);
    if (!mixer)
        return 0;
    // Starting at -1 means a backend that leaves left untouched is treated like a line with no
    // volume control.
    int left = -1, right = -1, mute = -1;
    try {
        mixer->GetVolume(d, -1, left, right, mute);
    } catch (const TMixerError&) {
        throw TMixerError("GetControlDetails Error");
    }
    if (left < 0)
        throw TMixerError("GetLineInfo Error");
    // Keeps only the low 16 bits; a stored 40000 comes back as 40000.
    return unsigned(left) & 0xFFFF;
}

void SetMasterVolume(unsigned short value)
{
    int d;
    std::unique_ptr<AudioMixer> mixer = OpenSpeakers(d);
    if (!mixer)
        return;
    int left = -1, right = -1, mute = -1;
    try {
        mixer->GetVolume(d, -1, left, right, mute);
    } catch (const TMixerError&) {
        // Here a failed read is folded into the missing-control case, so it surfaces as
        // "GetLineInfo Error" rather than a read error.
        left = -1;
    }
    if (left < 0)
        throw TMixerError("GetLineInfo Error");
    try {
        // Writes the same value to both channels, and mute -1 leaves mute and selection as they
        // were.
        mixer->SetVolume(d, -1, value, value, -1);
    } catch (const TMixerError&) {
        throw TMixerError("SetControlDetails Error");
    }
}
