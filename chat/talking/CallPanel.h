#pragma once
// The call panel at the right of a one-to-one chat window: the contact's
// picture with the own picture in its corner, the small picture buttons,
// the hint, accept / refuse / close, "打开语音" and the two level bars with
// their option buttons. Widgets only; the chat window drives it.
#include "platform/graphics/ColorChange.h"

#include <QImage>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TQuorvixMasterVolumeControl;
class TQuorvixMicrophoneVolumeControl;
class TVideoImage;

class TCallPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCallPanel(QWidget* parent);

    // The own picture's panel sits in the contact picture's corner while own
    // video shows and far outside it while not.
    void ShowOwnVideo(bool show);
    bool OwnVideoShown() const;
    // A call with video shows the pictures and their buttons; a voice call
    // alone leaves them out and the panel takes the narrow width of a side panel.
    void ShowVideoArea(bool video);
    bool VideoAreaShown() const { return fVideoArea; }
    static constexpr int VideoWidth = 330, VoiceWidth = 170;

    // The audio pictures: 0 microphone sending, 1 microphone stopped,
    // 2 speaker receiving, 3 speaker stopped (16 x 16, drawn once).
    static const QImage& AudioPicture(int index);
    // The picture as the buttons show it: tinted by the window colour set
    // last (clNone: as drawn); the red stop mark keeps its colour.
    QImage Picture(int index) const;
    void SetPictureColor(TColor colour);
    // The option buttons show whether voice goes out and comes in.
    void ShowSendVoice(bool on);
    void ShowReceiveVoice(bool on);

    TVideoImage* ImgYourVideo = nullptr;
    QWidget* PnlMyVideo = nullptr;
    TVideoImage* ImgMyVideo = nullptr;
    QToolButton* BtnFloat = nullptr;     // floating window
    QToolButton* BtnFullWindow = nullptr;
    QToolButton* BtnSnapshot = nullptr;
    QToolButton* BtnYourOptions = nullptr;  // the contact picture's menu
    QLabel* lblAVHint = nullptr;
    QPushButton* btnAcceptAV = nullptr;
    QPushButton* btnRejectAV = nullptr;
    QPushButton* btnCloseAV = nullptr;
    QCheckBox* ChkVoice = nullptr;  // "打开语音"
    TQuorvixMasterVolumeControl* MasterVolume = nullptr;
    TQuorvixMicrophoneVolumeControl* MicrophoneVolume = nullptr;
    QToolButton* BtnSpeakerOptions = nullptr;
    QToolButton* BtnMicrophoneOptions = nullptr;

    // The contact picture's menu.
    QMenu* YourMenu = nullptr;
    QAction* miShowPicture = nullptr;   // "查看显示图片(&P)"
    QAction* miShowVideo = nullptr;     // "查看视频(&V)"
    QAction* miShowVideoForm = nullptr; // "浮动视频窗口(&F)"
    QAction* miSnapshot = nullptr;      // "拍照(&S)..."
    // The own picture's menu.
    QMenu* MyMenu = nullptr;
    QAction* miMyPicture = nullptr;     // "我的显示图片(&P)"
    QAction* miMyVideo = nullptr;       // "我的视频(&V)"
    QAction* miMySnapshot = nullptr;
    // Speaker and microphone menus.
    QMenu* SpeakerMenu = nullptr;
    QAction* miStopReceive = nullptr;
    QAction* miResumeReceive = nullptr;
    QMenu* MicrophoneMenu = nullptr;
    QAction* miStopSend = nullptr;
    QAction* miResumeSend = nullptr;

private:
    TColor fPictureColor = clNone;
    bool fSendOn = true, fReceiveOn = true;
    bool fVideoArea = true;
};
