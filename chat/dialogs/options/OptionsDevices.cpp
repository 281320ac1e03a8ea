// The audio and video device choice: a page without list entry whose lists
// are filled from the engine's devices and kept in AVSets.XML.
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/media/MediaDevices.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/SettingsError.h"
#include "platform/Logs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QTimer>

QWidget* TOptionsForm::BuildDevicePage()
{
    TabSheet3 = new QWidget(this);
    auto* form = new QFormLayout(TabSheet3);
    RecordComboBox = new QComboBox(TabSheet3);
    PlayComboBox = new QComboBox(TabSheet3);
    cmbCap = new QComboBox(TabSheet3);
    form->addRow(QStringLiteral("音频输入设备:"), RecordComboBox);
    form->addRow(QStringLiteral("音频输出设备:"), PlayComboBox);
    form->addRow(QStringLiteral("视频输入设备:"), cmbCap);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    return TabSheet3;
}

static void FillDevices(QComboBox* box, const QStringList& names, int selected)
{
    box->clear();
    for (const QString& name : names)
        box->addItem(name.left(32));
    box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : (box->count() ? 0 : -1));
}

void TOptionsForm::LoadDevices()
{
    TQuorvixClient& client = fHost.Client();
    TClientSettings& settings = client.Settings();
    settings.LoadAVSets();
    const auto devices = client.MediaDevices ? client.MediaDevices : TMediaDevices::FromEnvironment();
    FillDevices(RecordComboBox, devices->AudioInputNames(), settings.MicDeviceIndex);
    FillDevices(PlayComboBox, devices->AudioOutputNames(), settings.SpeakerDeviceIndex);
    // The stored camera is selected too, so the timer does not replace it by the first one.
    FillDevices(cmbCap, devices->VideoInputNames(), settings.VideoDeviceIndex);
    // The lists are filled now: from here on the timer keeps the choice.
    Timer1->start();
}

void TOptionsForm::Timer1Timer()
{
    if (RecordComboBox->currentText().trimmed().isEmpty())
        RecordComboBox->setCurrentIndex(0);
    if (PlayComboBox->currentText().trimmed().isEmpty())
        PlayComboBox->setCurrentIndex(0);
    TClientSettings& settings = fHost.Client().Settings();
    settings.VideoDeviceIndex = cmbCap->currentIndex();
    settings.MicDeviceIndex = RecordComboBox->currentIndex();
    settings.SpeakerDeviceIndex = PlayComboBox->currentIndex();
    try {
        settings.SaveAVSets();
    } catch (const ESettingsError& e) {
        // Told once per dialog: a folder that cannot be written stays so every second.
        if (!fAVSetsFailureLogged) {
            fAVSetsFailureLogged = true;
            AppendLog(e.Message(), fHost.ProgramFolder());
        }
    }
}
