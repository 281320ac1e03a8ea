// The speaker page's volume bars and the choice of what the room records:
// the microphone, or the sound card's own mix when music is played to the room.
#include "chat/rooms/MeetingRoomsForm.h"
#include "ui/controls/QuorvixMasterVolumeControl.h"
#include "ui/controls/QuorvixMicrophoneVolumeControl.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

void TMeetingRoomsForm::BuildVolumeBars(QWidget* page, QBoxLayout* layout)
{
    auto* grid = new QGridLayout();
    grid->setSpacing(2);
    fSpeakerVolume = new TQuorvixMasterVolumeControl(page);
    fMicVolume = new TQuorvixMicrophoneVolumeControl(page);
    fMicVolume->SetTypeName(QStringLiteral("MIC"));
    fMixVolume = new TQuorvixMicrophoneVolumeControl(page);
    fMixVolume->SetTypeName(QStringLiteral("MIX"));
    for (QWidget* bar : {static_cast<QWidget*>(fSpeakerVolume), static_cast<QWidget*>(fMicVolume),
                         static_cast<QWidget*>(fMixVolume)})
        bar->setFixedHeight(14);
    grid->addWidget(new QLabel(QStringLiteral("音量"), page), 0, 0);
    grid->addWidget(fSpeakerVolume, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("麦克"), page), 1, 0);
    grid->addWidget(fMicVolume, 1, 1);
    grid->addWidget(fMixVolume, 2, 1);
    fMicRadio = new QRadioButton(QStringLiteral("麦克风"), page);
    fMixRadio = new QRadioButton(QStringLiteral("混音"), page);
    fMicRadio->setChecked(true);
    auto* radios = new QHBoxLayout();
    radios->addWidget(fMicRadio);
    radios->addWidget(fMixRadio);
    grid->addLayout(radios, 3, 1);
    // The mix source serves the music player, which this window does not offer.
    fMixVolume->hide();
    fMicRadio->hide();
    fMixRadio->hide();
    connect(fMicRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SelectRecordingSource();
    });
    connect(fMixRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SelectRecordingSource();
    });
    layout->addLayout(grid);
}

void TMeetingRoomsForm::SelectRecordingSource()
{
    if (fMicRadio->isChecked())
        fMicVolume->SetMute(1);
    else if (fMixRadio->isChecked())
        fMixVolume->SetMute(1);
}
