// TTalkingForm: the voice and video call panel and its missions.
#include "chat/calls/VideoForm.h"
#include "chat/capture/CopyScreenForm.h"
#include "chat/calls/VideoImage.h"
#include "chat/talking/CallMission.h"
#include "chat/talking/CallPanel.h"
#include "chat/talking/TalkingForm.h"
#include "chat/display/ChatHtml.h"
#include "chat/talking/TalkingTiming.h"
#include "engine/core/QuorvixClient.h"
#include "engine/media/AudioTransmitter.h"
#include "engine/media/MediaDevices.h"
#include "engine/media/VideoTransmitter.h"
#include "ui/controls/QuorvixMasterVolumeControl.h"
#include "ui/controls/QuorvixMicrophoneVolumeControl.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Joins the names with no separator, so ProgramFolder must already end with one. A file that is
// missing or cannot be read gives a null QImage.
QImage StillPicture(const QString& programFolder, const char* name)
{
    QImage still(programFolder + QLatin1String(name));
    return still;
}

// What the hint line says when a voice call runs without a device; empty when both opened.
QString NoSoundDeviceHint(bool microphone, bool speaker)
{
    // Both devices are checked before either one alone, so the combined sentence wins. For
    // example, microphone=false and speaker=true skips the first test and returns the
    // microphone-only line.
    if (!microphone && !speaker)
        return QStringLiteral("没有找到麦克风和扬声器，双方都听不到声音。");
    if (!microphone)
        return QStringLiteral("没有找到麦克风，对方听不到您的声音。");
    if (!speaker)
        return QStringLiteral("没有找到扬声器，您听不到对方的声音。");
    return {};
}

// The hint line and buttons of a call's first step: the answer buttons for
// an offer that came in, the close button for one that waits for the peer.
void ShowCallStep(TCallPanel* panel, const QString& hint, bool answering)
{
    // The voice tick is unchecked and hidden at every first step. It is shown again only once a
    // video offer is accepted, in btnAcceptAVClick or GettedVideoTransmiteResponse.
    panel->lblAVHint->setText(hint);
    panel->lblAVHint->show();
    panel->btnAcceptAV->setVisible(answering);
    panel->btnRejectAV->setVisible(answering);
    panel->btnCloseAV->setVisible(!answering);
    panel->ChkVoice->setChecked(false);
    panel->ChkVoice->hide();
}

}  // namespace

void TTalkingForm::BuildCallControls(QWidget* toolBar, QHBoxLayout* tools, QHBoxLayout* body)
{
    fAudioButton = new QToolButton(toolBar);
    fAudioButton->setDefaultAction(new QAction(QStringLiteral("音频"), fAudioButton));
    fAudioButton->setAutoRaise(true);
    fVideoButton = new QToolButton(toolBar);
    fVideoButton->setDefaultAction(new QAction(QStringLiteral("视频"), fVideoButton));
    fVideoButton->setAutoRaise(true);
    // In this mode a click on the button itself triggers the video call, and only the arrow opens
    // the menu of call and stop items.
    fVideoButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto* stops = new QMenu(fVideoButton);
    // The menu's call items follow the tool bar's actions: what disables
    // "视频" disables "视频通信(&V)".
    fVideoCallItem = stops->addAction(QStringLiteral("视频通信(&V)"), this, &TTalkingForm::actVideoExecute);
    fAudioCallItem = stops->addAction(QStringLiteral("语音通信(&A)"), this, &TTalkingForm::actAudioExecute);
    connect(fVideoButton->defaultAction(), &QAction::enabledChanged, fVideoCallItem, &QAction::setEnabled);
    connect(fAudioButton->defaultAction(), &QAction::enabledChanged, fAudioCallItem, &QAction::setEnabled);
    stops->addSeparator();
    fStopVideoAction = stops->addAction(QStringLiteral("结束视频对话(&S)"), this, &TTalkingForm::StopVideoCall);
    fStopAudioAction = stops->addAction(QStringLiteral("结束音频对话(&T)"), this, &TTalkingForm::StopAudioCall);
    // Stays hidden until a video answer arrives: GettedVideoTransmiteResponse shows it and
    // GettedStopVideoTransmite hides it again.
    fStopVideoAction->setVisible(false);
    // The stop-voice item's state is worked out each time the menu opens, from whether a voice
    // mission exists, instead of being kept up to date through the call.
    connect(stops, &QMenu::aboutToShow, this, [this] { fStopAudioAction->setEnabled(bool(fAudioMission)); });
    fVideoButton->setMenu(stops);
    fCaptureButton = new QToolButton(toolBar);
    fCaptureButton->setText(QStringLiteral("截图"));
    fCaptureButton->setToolTip(QStringLiteral("屏幕截图"));
    fCaptureButton->setAutoRaise(true);
    connect(fCaptureButton, &QToolButton::clicked, this, &TTalkingForm::spbCopyScreenClick);
    // Each insert goes to position 0, so the final order from the left is audio, video, capture,
    // then what the tool bar already held.
    tools->insertWidget(0, fCaptureButton);
    tools->insertWidget(0, fVideoButton);
    tools->insertWidget(0, fAudioButton);
    BuildLooksControls(toolBar, tools);
    tools->addStretch();
    connect(fAudioButton->defaultAction(), &QAction::triggered, this, &TTalkingForm::actAudioExecute);
    connect(fVideoButton->defaultAction(), &QAction::triggered, this, &TTalkingForm::actVideoExecute);

    // The panel starts hidden inside the client area; only ShowCallPanel shows it and only
    // ApplyCallPanelRule hides it again.
    fCallPanel = new TCallPanel(fClient);
    fCallPanel->hide();
    body->addWidget(fCallPanel);
    TCallPanel* p = fCallPanel;
    connect(p->btnAcceptAV, &QPushButton::clicked, this, &TTalkingForm::btnAcceptAVClick);
    connect(p->btnRejectAV, &QPushButton::clicked, this, &TTalkingForm::btnRejectAVClick);
    connect(p->btnCloseAV, &QPushButton::clicked, this, &TTalkingForm::btnCloseAVClick);
    // Only ticking acts: it starts a voice request. Unticking does nothing here, so voice is ended
    // by the close button or the stop item.
    connect(p->ChkVoice, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            actAudioExecute();
    });
    connect(p->miShowVideoForm, &QAction::triggered, this, &TTalkingForm::SetShowVideoForm);
    connect(p->BtnFloat, &QToolButton::clicked, this, &TTalkingForm::SetShowVideoForm);
    connect(p->BtnFullWindow, &QToolButton::clicked, this, &TTalkingForm::FullWindowClick);
    connect(p->BtnSnapshot, &QToolButton::clicked, this, [this] { SnapshotClick(false); });
    connect(p->miSnapshot, &QAction::triggered, this, [this] { SnapshotClick(false); });
    connect(p->miMySnapshot, &QAction::triggered, this, [this] { SnapshotClick(true); });
    // The switches are shared by every window, so each shows them when it opens.
    p->ShowReceiveVoice(TAudioTransmitter::GetReceiveVoice());
    p->ShowSendVoice(TAudioTransmitter::GetSendVoice());
    // Read again on each opening, so a change made from another window since this one opened is
    // shown before the user picks.
    connect(p->SpeakerMenu, &QMenu::aboutToShow, this, [p] {
        p->ShowReceiveVoice(TAudioTransmitter::GetReceiveVoice());
        p->miStopReceive->setEnabled(TAudioTransmitter::GetReceiveVoice());
        p->miResumeReceive->setEnabled(!TAudioTransmitter::GetReceiveVoice());
    });
    connect(p->MicrophoneMenu, &QMenu::aboutToShow, this, [p] {
        p->ShowSendVoice(TAudioTransmitter::GetSendVoice());
        p->miStopSend->setEnabled(TAudioTransmitter::GetSendVoice());
        p->miResumeSend->setEnabled(!TAudioTransmitter::GetSendVoice());
    });
    // These go through SetReceiveVoice and SetSendVoice, so the shared switch and this panel's
    // display change together.
    connect(p->miStopReceive, &QAction::triggered, this, [this] { SetReceiveVoice(false); });
    connect(p->miResumeReceive, &QAction::triggered, this, [this] { SetReceiveVoice(true); });
    connect(p->miStopSend, &QAction::triggered, this, [this] { SetSendVoice(false); });
    connect(p->miResumeSend, &QAction::triggered, this, [this] { SetSendVoice(true); });

    // Started by GettedStopVideoTransmite. Its timeout enables the video action directly; by then
    // the timer is no longer active, so SetCallActionEnabled would allow this too.
    fVideoReenable.setSingleShot(true);
    connect(&fVideoReenable, &QTimer::timeout, this, [this] { fVideoButton->defaultAction()->setEnabled(true); });
}

void TTalkingForm::SetCallActionEnabled(bool video, bool enabled)
{
    // Disabling always goes through. Enabling video is ignored while fVideoReenable runs: after a
    // stop, ApplyCallPanelRule's enable is dropped and the button waits for the timer.
    QToolButton* b = video ? fVideoButton : fAudioButton;
    // The pause after a video call wins over a stop that ends.
    if (video && enabled && fVideoReenable.isActive())
        return;
    b->defaultAction()->setEnabled(enabled);
}

TVideoForm* TTalkingForm::VideoForm() const
{
    // A single floating video form is shared by all windows. It is returned only to the window
    // that owns it, so another chat's form is never touched from here.
    TVideoForm* form = TVideoForm::Instance();
    return form && form->OwnerWindow() == this ? form : nullptr;
}

// ---- Panel helpers ----

void TTalkingForm::ShowCallPanel(bool withVideo)
{
    fPersonPanel->hide();
    fTeamPanel->hide();
    // The video area also appears for a voice-only panel while a video mission exists, so a call
    // added to a running video keeps the wide layout.
    fCallPanel->ShowVideoArea(withVideo || fVideoMission != nullptr);
    fCallPanel->show();
    UnfoldSidePanel();
    // The call panel is wider than the side panel it replaces; the window's
    // own minimum does not follow its layout, so it is grown here or the
    // pictures would be cut off at its edge.
    if (isMaximized() || isFullScreen())
        return;
    // The client area's layout knows what it needs; the frame around it
    // keeps its width.
    const int need = fClient->minimumSizeHint().width() + width() - fClient->width();
    // For example, a client area that needs 700 in a 600-wide client of a 640-wide window gives
    // need = 740. The window grows by 100 and the growth is added to fCallPanelGrowth, so
    // ApplyCallPanelRule can undo it.
    if (need > width()) {
        fCallPanelGrowth += need - width();
        resize(need, height());
    }
}

void TTalkingForm::ApplyCallPanelRule()
{
    // A voice call that outlives its video call keeps the narrow panel.
    fCallPanel->ShowVideoArea(fVideoMission != nullptr);
    // While either mission remains, the panel stays. Only the last call's end restores the side
    // panel and the width.
    if (fAudioMission || fVideoMission)
        return;
    SetCallActionEnabled(true, true);
    HideCallButtons();
    fCallPanel->lblAVHint->hide();
    fCallPanel->hide();
    fPersonPanel->setVisible(!fTeamMode);
    fTeamPanel->setVisible(fTeamMode);
    UnfoldSidePanel();
    if (fCallPanelGrowth > 0 && !isMaximized() && !isFullScreen())
        resize(std::max(minimumWidth(), width() - fCallPanelGrowth), height());
    // Cleared even when maximized, so a later restore does not shrink the window by a growth that
    // no longer applies.
    fCallPanelGrowth = 0;
}

void TTalkingForm::HideCallButtons()
{
    fCallPanel->btnAcceptAV->hide();
    fCallPanel->btnRejectAV->hide();
    fCallPanel->btnCloseAV->hide();
}

void TTalkingForm::ShowStillPictures()
{
    const QString folder = fHost->ProgramFolder();
    // The contact's still and the user's own still replace whatever frame was showing in both
    // pictures.
    fCallPanel->ImgYourVideo->ShowStill(StillPicture(folder, "Images/worldCam.bmp"));
    fCallPanel->ImgMyVideo->ShowStill(StillPicture(folder, "Images/myWorldCam.bmp"));
}

// Counts 0, 1 or 2, one for each kind of mission that exists.
int TTalkingForm::CallTaskCount() const { return (fAudioMission ? 1 : 0) + (fVideoMission ? 1 : 0); }

void TTalkingForm::StopCallTasks()
{
    if (TVideoForm* form = VideoForm())
        form->Release();
    // Taken out first: the engine's answers come back into this window at once.
    if (auto video = std::move(fVideoMission))
        video->End();
    if (auto audio = std::move(fAudioMission))
        audio->End();
    // With these cleared, frames and levels that still arrive are dropped by ShowOwnVideoImage,
    // ShowContactVideoImage and the level methods.
    fOwnImageAttached = fContactImageAttached = fLevelsAttached = false;
}

// ---- Video events ----

void TTalkingForm::GettedVideoTransmiteRequest()
{
    // The engine ended the earlier call of this contact by its state when
    // the new request came (stop, cancel, or dropping an unanswered one), so
    // the old mission only goes: answering it here would hit the new call.
    fVideoMission = std::make_unique<TVideoMission>(this, false);
    // The pictures stay detached until the offer is answered, so no frames are drawn over the
    // stills before then.
    fContactImageAttached = fOwnImageAttached = false;
    // Only the video action is disabled here. The voice action stays usable during an incoming
    // video offer.
    SetCallActionEnabled(true, false);
    ShowStillPictures();
    ShowCallStep(fCallPanel, QStringLiteral("对方邀请与您视频对话..."), true);
    ShowCallPanel();
}

// The mission is marked as this user's own request. The accept and refuse buttons skip such
// missions, so only btnCloseAVClick can end it before an answer.
void TTalkingForm::SendedVideoTransmiteRequest() { fVideoMission = std::make_unique<TVideoMission>(this, true); }

// There are three cases. An accepted answer with a mission attaches the pictures and shows the
// close button. A refusal drops the mission, with a notice only if there was one. An acceptance
// with no mission only re-applies the panel rule.
void TTalkingForm::GettedVideoTransmiteResponse(bool accepted)
{
    if (accepted && fVideoMission) {
        fVideoMission->SetAnswered();
        // The engine's own preview is placed in the user's video panel.
        TVideoTransmitter::SetVideoParent(fCallPanel->PnlMyVideo);
        fOwnImageAttached = fContactImageAttached = true;
        fStopVideoAction->setVisible(true);
        fCallPanel->btnAcceptAV->hide();
        fCallPanel->btnRejectAV->hide();
        fCallPanel->lblAVHint->hide();
        fCallPanel->btnCloseAV->show();
        fCallPanel->ChkVoice->show();
        const QString folder = fHost->ProgramFolder();
        fCallPanel->ImgYourVideo->ShowStill(StillPicture(folder, "Images/worldCam.bmp"));
        TQuorvixClient* c = fHost->Client();
        // The client's device list is used when there is one; otherwise the list is read from the
        // environment.
        const auto devices = c && c->MediaDevices ? c->MediaDevices : TMediaDevices::FromEnvironment();
        // The user's own still replaces the picture only when a camera exists. Without one, the
        // own picture keeps what it showed before.
        if (devices && devices->HasCamera())
            fCallPanel->ImgMyVideo->ShowStill(StillPicture(folder, "Images/myWorldCam.bmp"));
    } else if (!accepted) {
        // The panel goes; the conversation keeps the word why.
        if (fVideoMission)
            ShowColoredNotice(ChatHtml::GreyHeaderColor, QStringLiteral("对方拒绝了您的视频对话请求。"));
        fVideoMission.reset();
    }
    // After a refusal with no voice call running, this closes the panel and restores the side
    // panel.
    ApplyCallPanelRule();
}

void TTalkingForm::GettedVideoTransmiteConnectted()
{
    // Float, full window and snapshot stay disabled until a connection exists; a cancel or a stop
    // disables them again.
    for (QToolButton* b : {fCallPanel->BtnFloat, fCallPanel->BtnFullWindow, fCallPanel->BtnSnapshot})
        b->setEnabled(true);
    // The Connected flag decides later choices: btnAcceptAVClick skips connected missions, close
    // chooses stop over cancel, and an incoming voice offer is auto-accepted.
    if (fVideoMission)
        fVideoMission->SetConnected();
    fCallPanel->ShowOwnVideo(true);
}

void TTalkingForm::GettedCancelVideoTransmite()
{
    fVideoMission.reset();
    for (QToolButton* b : {fCallPanel->BtnFloat, fCallPanel->BtnFullWindow, fCallPanel->BtnSnapshot})
        b->setEnabled(false);
    ShowStillPictures();
    HideCallButtons();
    fCallPanel->lblAVHint->hide();
    fCallPanel->ChkVoice->hide();
    ApplyCallPanelRule();
    // If the floating form was showing, it is released and the panel's menu items are reset.
    if (fCallPanel->miShowVideoForm->isChecked())
        SetShowVideoForm(false);
}

void TTalkingForm::GettedStopVideoTransmite(bool)
{
    QAction* video = fVideoButton->defaultAction();
    // The pause is restarted only if the action was still enabled or no pause was running, so a
    // second stop during the pause does not lengthen it.
    if (video->isEnabled() || !fVideoReenable.isActive()) {
        video->setEnabled(false);
        fVideoReenable.start(TalkingTiming().VideoReenable);
    }
    fVideoMission.reset();
    fOwnImageAttached = fContactImageAttached = false;
    fStopVideoAction->setVisible(false);
    ShowStillPictures();
    if (TVideoForm* form = VideoForm())
        form->ImgYourVideo()->ShowStill(fCallPanel->ImgYourVideo->Image());
    for (QToolButton* b : {fCallPanel->BtnFloat, fCallPanel->BtnFullWindow, fCallPanel->BtnSnapshot})
        b->setEnabled(false);
    HideCallButtons();
    fCallPanel->lblAVHint->hide();
    fCallPanel->ChkVoice->hide();
    // A voice call that goes on keeps its close button.
    fCallPanel->btnCloseAV->setVisible(bool(fAudioMission));
    ApplyCallPanelRule();
    // Runs after the panel rule, so the own video is hidden whether or not the panel stays.
    fCallPanel->ShowOwnVideo(false);
}

// ---- Voice events ----

void TTalkingForm::GettedAudioTransmiteRequest()
{
    fAudioMission = std::make_unique<TAudioMission>(this, false);
    // Levels stay detached until GettedAudioTransmiteConnectted, so the meters stay at rest while
    // the offer waits.
    fLevelsAttached = false;
    // Disables the video action, just as an incoming video offer does, while a voice offer waits.
    SetCallActionEnabled(true, false);
    ShowCallStep(fCallPanel, QStringLiteral("对方邀请与您语音对话..."), true);
    ShowCallPanel();
    // Voice asked for during a running video call is what both want.
    if (fVideoMission && fVideoMission->Connected)
        btnAcceptAVClick();
}

void TTalkingForm::SendedAudioTransmiteRequest() { fAudioMission = std::make_unique<TAudioMission>(this, true); }

void TTalkingForm::GettedAudioTransmiteResponse(bool accepted)
{
    // Accepted: the answer buttons give way to close. The meters wait for the connection before
    // they follow levels.
    if (accepted && fAudioMission) {
        fAudioMission->SetAnswered();
        fCallPanel->lblAVHint->hide();
        fCallPanel->btnAcceptAV->hide();
        fCallPanel->btnRejectAV->hide();
        fCallPanel->btnCloseAV->show();
        fLevelsAttached = false;
    } else if (!accepted) {
        if (fAudioMission)
            ShowColoredNotice(ChatHtml::GreyHeaderColor, QStringLiteral("对方拒绝了您的语音对话请求。"));
        fAudioMission.reset();
        fCallPanel->lblAVHint->hide();
        HideCallButtons();
        // After a voice refusal, the close button remains only for a video mission that still
        // exists.
        fCallPanel->btnCloseAV->setVisible(bool(fVideoMission));
    }
    ApplyCallPanelRule();
}

void TTalkingForm::GettedAudioTransmiteConnectted()
{
    if (fAudioMission)
        fAudioMission->SetConnected();
    fLevelsAttached = true;
    // The call runs without a device that would not open: the user is told why nothing is heard.
    const auto transmitter = TAudioTransmitter::Find(fHost->Client(), fPeerLogin);
    const QString missing =
        NoSoundDeviceHint(transmitter && transmitter->HasMicrophone(), transmitter && transmitter->HasSpeaker());
    // An empty hint means both devices opened, and the line is left as it was.
    if (!missing.isEmpty()) {
        fCallPanel->lblAVHint->setText(missing);
        fCallPanel->lblAVHint->show();
    }
}

void TTalkingForm::GettedCancelAudioTransmite()
{
    fAudioMission.reset();
    fLevelsAttached = false;
    HideCallButtons();
    fCallPanel->lblAVHint->hide();
    // Unlike a refused answer, a cancel keeps the close button only for a video call that is
    // already connected.
    fCallPanel->btnCloseAV->setVisible(bool(fVideoMission) && fVideoMission->Connected);
    ApplyCallPanelRule();
}

void TTalkingForm::GettedStopAudioTransmite(bool)
{
    fAudioMission.reset();
    fLevelsAttached = false;
    HideCallButtons();
    fCallPanel->lblAVHint->hide();
    // The meters are zeroed by hand, because with levels detached no later value would bring them
    // down.
    fCallPanel->MasterVolume->SetPeakValue(0);
    fCallPanel->MicrophoneVolume->SetPeakValue(0);
    // During a video call the user can ask for voice again by the tick.
    if (fVideoMission && fVideoMission->Connected) {
        fCallPanel->btnCloseAV->show();
        fCallPanel->ChkVoice->setChecked(false);
        fCallPanel->ChkVoice->show();
    }
    ApplyCallPanelRule();
}

// ---- Pictures and levels ----

void TTalkingForm::ShowOwnVideoImage(const QImage& picture)
{
    // Frames are drawn only between an accepted video answer and a stop, a cancel or
    // StopCallTasks.
    if (fOwnImageAttached)
        fCallPanel->ImgMyVideo->SetImage(picture);
}

void TTalkingForm::ShowContactVideoImage(const QImage& picture)
{
    if (!fContactImageAttached)
        return;
    // The owned floating form takes the contact's frames first. The panel gets them only when
    // there is no form and a video mission exists.
    if (TVideoForm* form = VideoForm())
        form->ImgYourVideo()->SetImage(picture);
    else if (fVideoMission)
        fCallPanel->ImgYourVideo->SetImage(picture);
}

void TTalkingForm::ShowMicrophoneLevel(int volume)
{
    // The meters move only between a voice connection and its end.
    if (fLevelsAttached)
        fCallPanel->MicrophoneVolume->SetPeakValue(volume);
}

void TTalkingForm::ShowSpeakerLevel(int volume)
{
    if (fLevelsAttached)
        fCallPanel->MasterVolume->SetPeakValue(volume);
}

// ---- User operations ----

void TTalkingForm::actAudioExecute()
{
    // Each window holds at most one voice mission, so a second request is refused with a message.
    if (fAudioMission) {
        Inform(QStringLiteral("请先结束当前窗口中的已存在的音频对话任务！"));
        return;
    }
    // The call sound plays before the request is sent, so it is heard even when the send throws.
    fHost->PlaySoundFile(fHost->ProgramFolder() + QStringLiteral("Sound/call.wav"));
    try {
        if (TQuorvixClient* c = fHost->Client())
            c->SendAudioTransmiteRequest(fPeerLogin);
    } catch (const std::exception& e) {
        fCallPanel->ChkVoice->setChecked(false);
        ShowNotice(QString::fromStdString(e.what()));
        return;
    }
    ShowCallStep(fCallPanel, QStringLiteral("等待对方接受语音对话..."), false);
    SetCallActionEnabled(true, false);
    ShowCallPanel();
    // The mixer is set up after the panel is shown, so a failure there cannot stop a call that was
    // already requested.
    try {
        fCallPanel->MicrophoneVolume->SetTypeName(QStringLiteral("MIC"));
        fCallPanel->MicrophoneVolume->SetMute(1);
    } catch (...) {
        // No mixer: the call goes on with the system's settings.
    }
}

void TTalkingForm::actVideoExecute()
{
    // Each window holds at most one video mission. Unlike voice, a video request plays no sound
    // and opens the panel with the video area.
    if (fVideoMission) {
        Inform(QStringLiteral("请先结束当前窗口中的已存在的视频对话任务！"));
        return;
    }
    try {
        if (TQuorvixClient* c = fHost->Client())
            c->SendVideoTransmiteRequest(fPeerLogin);
    } catch (const std::exception& e) {
        ShowNotice(QString::fromStdString(e.what()));
        return;
    }
    ShowCallStep(fCallPanel, QStringLiteral("等待对方接受视频对话..."), false);
    SetCallActionEnabled(true, false);
    ShowStillPictures();
    ShowCallPanel(true);
}

void TTalkingForm::btnAcceptAVClick()
{
    // Only an offer from the contact that is not yet connected is accepted, video before voice,
    // and one per click. During a connected video call, an incoming voice offer skips the first
    // branch and is accepted.
    if (fVideoMission && !fVideoMission->Connected && !fVideoMission->OwnRequest) {
        fCallPanel->lblAVHint->setText(QStringLiteral("建立视频通讯连接..."));
        // The voice tick is offered once the video is accepted, so voice can be asked for inside
        // the video call.
        fCallPanel->ChkVoice->setChecked(false);
        fCallPanel->ChkVoice->show();
        fVideoMission->Accept();
    } else if (fAudioMission && !fAudioMission->Connected && !fAudioMission->OwnRequest) {
        fCallPanel->lblAVHint->setText(QStringLiteral("建立语音通讯连接..."));
        fAudioMission->Accept();
    }
    // The buttons switch to close on every click, even when no offer matched.
    fCallPanel->btnAcceptAV->hide();
    fCallPanel->btnRejectAV->hide();
    fCallPanel->btnCloseAV->show();
}

void TTalkingForm::btnRejectAVClick()
{
    // Only what waits for an answer is refused; a running call is left alone.
    if (fVideoMission && !fVideoMission->Connected && !fVideoMission->OwnRequest) {
        // The mission is moved out before Refuse, for the same reason as in StopCallTasks.
        auto video = std::move(fVideoMission);
        video->Refuse();
    }
    if (fAudioMission && !fAudioMission->Connected && !fAudioMission->OwnRequest) {
        auto audio = std::move(fAudioMission);
        audio->Refuse();
    }
    ApplyCallPanelRule();
}

void TTalkingForm::btnCloseAVClick()
{
    // Each mission is taken out before its stop or cancel, so the events this causes find no
    // mission. A connected call is stopped; one still waiting is cancelled.
    if (auto video = std::move(fVideoMission)) {
        try {
            TQuorvixClient* c = fHost->Client();
            if (c && video->Connected)
                c->StopVideoTransmite(fPeerLogin);
            else if (c)
                c->CancelVideoTransmite(fPeerLogin);
        } catch (...) {
            // Closing always closes.
        }
    }
    if (auto audio = std::move(fAudioMission)) {
        try {
            TQuorvixClient* c = fHost->Client();
            if (c && audio->Connected)
                c->StopAudioTransmite(fPeerLogin);
            else if (c)
                c->CancelAudioTransmite(fPeerLogin);
        } catch (...) {
        }
    }
    // With both missions gone, this hides the panel, brings back the side panel and undoes the
    // growth.
    ApplyCallPanelRule();
    fCallPanel->btnCloseAV->hide();
    fCallPanel->ShowOwnVideo(false);
}

void TTalkingForm::StopVideoCall()
{
    // Does nothing without a mission. Unlike close, it leaves the panel to the events that follow.
    if (fVideoMission)
        fVideoMission->Stop();
}

void TTalkingForm::StopAudioCall()
{
    if (fAudioMission)
        fAudioMission->Stop();
}

void TTalkingForm::SetReceiveVoice(bool on)
{
    // The shared switch changes first. Other windows show the change when their speaker menu next
    // opens.
    TAudioTransmitter::SetReceiveVoice(on);
    fCallPanel->ShowReceiveVoice(on);
}

void TTalkingForm::SetSendVoice(bool on)
{
    TAudioTransmitter::SetSendVoice(on);
    fCallPanel->ShowSendVoice(on);
}

// ---- Screen capture ----

void TTalkingForm::spbCopyScreenClick()
{
    // The capture form can outlive this window, so the callback checks the guard before adding the
    // picture. A false result from AddPictureImage shows the notice.
    QPointer<TTalkingForm> self(this);
    TCopyScreenForm::Open(fHost->Client(), this, [self](const QImage& picture) {
        if (self && !self->AddPictureImage(picture))
            self->ShowNotice(QStringLiteral("截取的图片无法保存，请检查用户文件夹是否可写。"));
    }, fHost->UIColor());
}

// ---- Floating video, full window and snapshots ----

void TTalkingForm::SetShowVideoForm(bool on)
{
    fCallPanel->miShowVideoForm->setChecked(on);
    fCallPanel->BtnFloat->setChecked(on);
    if (on) {
        // The contact's frames now go to the form, as ShowContactVideoImage shows, so the panel
        // keeps a still.
        fCallPanel->ImgYourVideo->ShowStill(StillPicture(fHost->ProgramFolder(), "Images/worldCam.bmp"));
        TVideoForm* form = TVideoForm::Instance();
        if (form && form->OwnerWindow() != this) {
            // The one window moves over to this chat: the other shows its video itself again.
            if (auto* previous = qobject_cast<TTalkingForm*>(form->OwnerWindow()))
                previous->VideoFormTakenOver();
        }
        if (!form)
            form = new TVideoForm(fHost->SkinName());
        QPointer<TTalkingForm> self(this);
        // Closing the form calls back into this method with false, which releases it and resets
        // the panel's items.
        form->SetOwnerWindow(this, WindowColor(), [self] {
            if (self)
                self->SetShowVideoForm(false);
        });
        form->show();
        // The in-panel video item is disabled while the form floats, and VideoFormTakenOver
        // enables it again.
        fCallPanel->miShowVideo->setEnabled(false);
    } else {
        if (TVideoForm* form = VideoForm())
            form->Release();
        VideoFormTakenOver();
    }
}

void TTalkingForm::VideoFormTakenOver()
{
    // Runs both when this window turns floating off and when another window takes the form. Either
    // way the panel shows its own video again.
    fCallPanel->miShowVideoForm->setChecked(false);
    fCallPanel->BtnFloat->setChecked(false);
    fCallPanel->miShowVideo->setChecked(true);
    fCallPanel->miShowVideo->setEnabled(true);
}

void TTalkingForm::FullWindowClick()
{
    // Toggles floating. Turning it on also runs the form's double-click action on the contact
    // picture.
    const bool on = !fCallPanel->miShowVideoForm->isChecked();
    SetShowVideoForm(on);
    if (on)
        if (TVideoForm* form = VideoForm())
            form->ImgYourVideoDblClick();
}

QString TTalkingForm::SnapshotFileName(const QDate& day)
{
    // The locale's short date carries "/" in Chinese locales, which would make folders of the name.
    return QStringLiteral("照片_") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".BMP");
}

bool TTalkingForm::SaveSnapshot(const QString& fileName, bool own)
{
    // A contact snapshot prefers the owned floating form's picture, because the panel then holds
    // only a still.
    QImage picture = own ? fCallPanel->ImgMyVideo->Image() : fCallPanel->ImgYourVideo->Image();
    if (!own)
        if (TVideoForm* form = VideoForm())
            picture = form->ImgYourVideo()->Image();
    // A null picture gives false before anything is written. The format is always BMP, whatever
    // extension the chosen name has.
    return !picture.isNull() && picture.save(fileName, "BMP");
}

void TTalkingForm::SnapshotClick(bool own)
{
    const QString proposed = SnapshotFileName(fHost->Today());
    // When the ChooseSnapshotFile hook is set, it replaces the dialog and answers at once. An
    // empty name means no file is saved.
    if (ChooseSnapshotFile) {
        const QString file = ChooseSnapshotFile(proposed);
        if (!file.isEmpty() && !SaveSnapshot(file, own))
            Inform(QStringLiteral("保存照片失败：") + file);
        return;
    }
    // The dialog opens without blocking and deletes itself on close; fileSelected fires only when
    // a file is accepted.
    auto* dialog = new QFileDialog(this, QStringLiteral("拍照"), proposed, QStringLiteral("Bitmaps (*.bmp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    connect(dialog, &QFileDialog::fileSelected, this, [this, own](const QString& file) {
        if (!SaveSnapshot(file, own))
            Inform(QStringLiteral("保存照片失败：") + file);
    });
    dialog->open();
}
