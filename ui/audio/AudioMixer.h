#pragma once
// The sound mixer as the volume controls see it: devices by index, each with
// destinations (speakers, wave-in, ...) that hold source connections. Volumes
// run 0..65535. Backends: ALSA for the programs, a fake one for tests.
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class TMixerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioMixer {
public:
    // Component types of destinations.
    enum { ctDigital = 1, ctSpeakers = 4, ctWaveIn = 7 };

    virtual ~AudioMixer() = default;

    virtual int DeviceCount() const = 0;
    int MixerId() const { return fMixerId; }
    // Selects another device; an index outside 0..DeviceCount()-1 is ignored.
    void SetMixerId(int id);

    virtual int DestinationCount() const = 0;
    virtual int DestinationType(int destination) const = 0;
    virtual int ConnectionCount(int destination) const = 0;
    // Throws TMixerError for an index that names no entry.
    virtual QString ConnectionName(int destination, int connection) const = 0;

    // connection -1 is the destination's own volume control. left/right are -1
    // when the line has no volume control, mute -1 when it has no mute or
    // selector. Throws TMixerError on an index that names no entry or a failed read.
    virtual void GetVolume(int destination, int connection, int& left, int& right, int& mute) = 0;
    // left -1 keeps the volume, right -1 takes left, mute -1 keeps mute and
    // selection. On a destination with a source selector, mute 1 selects the
    // connection for recording. Throws TMixerError on failure.
    virtual void SetVolume(int destination, int connection, int left, int right, int mute) = 0;

    // First destination of the given component type, or -1.
    int FindDestination(int componentType) const;

    // Fires when any control of the open device changes.
    std::function<void()> OnControlChange;

protected:
    virtual void OpenDevice(int id) = 0;
    void DoControlChange()
    {
        if (OnControlChange)
            OnControlChange();
    }
    int fMixerId = 0;
};

// Creates the mixer the controls use (ALSA unless tests install another).
using AudioMixerFactory = std::function<std::unique_ptr<AudioMixer>()>;
void SetAudioMixerFactory(AudioMixerFactory factory);
std::unique_ptr<AudioMixer> CreateAudioMixer();

// Master volume of the speakers on device 0, 0..65535; 0 when there is no
// mixer or no speakers line. Throws TMixerError "GetLineInfo Error" when the
// line has no volume control and "GetControlDetails Error" when reading fails.
unsigned GetMasterVolume();
// Throws TMixerError "SetControlDetails Error" when writing fails.
void SetMasterVolume(unsigned short value);
