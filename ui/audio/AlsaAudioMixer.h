#pragma once
// The mixer over ALSA's simple mixer interface. Each sound card is a device;
// destination 0 is the speakers (playback elements, the first of "Master",
// "PCM", "Speaker" being the line's own control), destination 1 the wave-in
// (capture elements; "Capture" is the line's own control and capture
// switches act as the source selector).
#include "ui/audio/AudioMixer.h"

#include <QSocketNotifier>
#include <memory>
#include <vector>

struct _snd_mixer;
struct _snd_mixer_elem;

class TAlsaAudioMixer : public AudioMixer {
public:
    TAlsaAudioMixer();
    ~TAlsaAudioMixer() override;

    int DeviceCount() const override;
    int DestinationCount() const override;
    int DestinationType(int destination) const override;
    int ConnectionCount(int destination) const override;
    QString ConnectionName(int destination, int connection) const override;
    void GetVolume(int destination, int connection, int& left, int& right, int& mute) override;
    void SetVolume(int destination, int connection, int left, int right, int mute) override;

protected:
    void OpenDevice(int id) override;

private:
    struct Destination {
        int type;
        bool capture;
        _snd_mixer_elem* own = nullptr;
        std::vector<_snd_mixer_elem*> connections;
    };
    void Close();
    const Destination& Dest(int destination) const;
    _snd_mixer_elem* Elem(int destination, int connection) const;

    std::vector<int> fCards;
    _snd_mixer* fMixer = nullptr;
    std::vector<Destination> fDestinations;
    std::vector<std::unique_ptr<QSocketNotifier>> fNotifiers;
};
