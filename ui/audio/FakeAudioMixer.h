#pragma once
// An in-memory mixer for tests: devices, destinations and connections are
// plain data, failures are switched on by flag, and every write is logged.
#include "ui/audio/AudioMixer.h"

#include <QStringList>
#include <memory>
#include <vector>

struct TFakeMixerLine {
    QString Name;
    int Left = 0;
    int Right = 0;
    int Mute = 0;
    bool HasVolume = true;
};

struct TFakeMixerDestination {
    int ComponentType = AudioMixer::ctSpeakers;
    TFakeMixerLine Own;  // the destination's own control
    std::vector<TFakeMixerLine> Connections;
    bool HasSelector = false;
};

struct TFakeMixerDevice {
    std::vector<TFakeMixerDestination> Destinations;
};

// Shared by every fake mixer made from it, so tests can look at the state.
struct TFakeMixerState {
    std::vector<TFakeMixerDevice> Devices;
    bool FailReads = false;
    bool FailWrites = false;
    QStringList Writes;  // "device/destination/connection=left,right,mute"

    // Two like sound cards with speakers and a selectable microphone input.
    static std::shared_ptr<TFakeMixerState> SoundCards();
};

class TFakeAudioMixer : public AudioMixer {
public:
    explicit TFakeAudioMixer(std::shared_ptr<TFakeMixerState> state);

    int DeviceCount() const override;
    int DestinationCount() const override;
    int DestinationType(int destination) const override;
    int ConnectionCount(int destination) const override;
    QString ConnectionName(int destination, int connection) const override;
    void GetVolume(int destination, int connection, int& left, int& right, int& mute) override;
    void SetVolume(int destination, int connection, int left, int right, int mute) override;

    // Simulates a change made by another program.
    void ChangeFromOutside(int destination, int connection, int left, int right);

protected:
    void OpenDevice(int id) override;

private:
    TFakeMixerDestination& Dest(int destination) const;
    TFakeMixerLine& Line(int destination, int connection) const;

    std::shared_ptr<TFakeMixerState> fState;
};
