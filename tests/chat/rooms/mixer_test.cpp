// What the room records: opening the room window selects the microphone as
// the sound card's recording source, away from the stereo mix.
#include "RoomFixture.h"

#include "ui/audio/FakeAudioMixer.h"
#include "ui/controls/QuorvixMicrophoneVolumeControl.h"

#include <QRadioButton>

TEST_F(RoomTest, OpeningTheRoomSelectsTheMicrophoneForRecording)
{
    // A card whose recording currently comes from the stereo mix.
    auto state = TFakeMixerState::SoundCards();
    for (TFakeMixerDevice& device : state->Devices)
        device.Destinations[1].Connections = {{QStringLiteral("立体声混音"), 20000, 20000, 1},
                                              {QStringLiteral("Line In"), 10000, 10000, 0},
                                              {QStringLiteral("Microphone"), 30000, 30000, 0}};
    SetAudioMixerFactory([state] { return std::make_unique<TFakeAudioMixer>(state); });
    struct TRestore {
        ~TRestore() { SetAudioMixerFactory(nullptr); }
    } restore;

    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    ASSERT_TRUE(OpenOwnRoom(A));
    TMeetingRoomsForm* w = A.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->rbMicrophone()->isChecked());
    EXPECT_EQ(w->MicVolume()->ConnectionID(), 2);
    EXPECT_EQ(w->MixVolume()->ConnectionID(), 0);
    // The microphone control sits on the second card.
    const auto& card = state->Devices[1].Destinations[1].Connections;
    EXPECT_EQ(card[2].Mute, 1);
    EXPECT_EQ(card[0].Mute, 0);
    EXPECT_EQ(w->MicVolume()->Position(), 30000);
    EXPECT_TRUE(state->Writes.contains(QStringLiteral("1/1/2=30000,30000,1"))) << state->Writes.join(' ').toStdString();

    // Checking the mix hands recording back to it.
    w->rbMix()->setChecked(true);
    EXPECT_EQ(card[0].Mute, 1);
    EXPECT_EQ(card[2].Mute, 0);
}
