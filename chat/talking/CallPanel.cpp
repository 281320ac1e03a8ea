/*
 * Builds the call panel's widgets in one vertical column and draws the 16 by 16 microphone and
 * speaker pictures for its two option buttons. The four untinted pictures are drawn once and kept;
 * once SetPictureColor sets a tint, Picture draws a fresh picture on each call. The panel
 * remembers the last send and receive states, so a colour change can redraw both button icons by
 * itself. The hint, the answer buttons and the voice check box start hidden, and the own picture
 * starts moved off. ShowVideoArea switches the picture widgets and the panel width together.
 */
#include "chat/talking/CallPanel.h"

#include "chat/calls/VideoImage.h"
#include "chat/display/ChatWindowParts.h"
#include "ui/controls/QuorvixMasterVolumeControl.h"
#include "ui/controls/QuorvixMicrophoneVolumeControl.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds a checkable item; when a group is given, the group's default exclusive mode keeps only one
// of its items checked.
QAction* CheckItem(QMenu* menu, const QString& text, QActionGroup* group = nullptr)
{
    QAction* a = menu->addAction(text);
    a->setCheckable(true);
    if (group)
        group->addAction(a);
    return a;
}

// A microphone or a speaker in grey and blue, tinted when colour is set;
// stopped ones crossed out in red after the tint.
QImage DrawAudioPicture(bool speaker, bool stopped, TColor colour = clNone)
{
    // Drawn in premultiplied ARGB, so the tint loop below unpremultiplies each pixel before
    // changing its colour and premultiplies it again afterwards.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 70, 90), 1));
    if (speaker) {
        g.setBrush(QColor(120, 140, 170));
        g.drawRect(QRectF(1.5, 5.5, 3, 5));
        g.drawPolygon(QPolygonF{QPointF(4.5, 5.5), QPointF(9.5, 1.5), QPointF(9.5, 14.5), QPointF(4.5, 10.5)});
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(QColor(40, 90, 170), 1.2));
        // Qt arc angles are in sixteenths of a degree: a start at -60 and a span of 120 degrees
        // give sound arcs that open to the right of the cone.
        g.drawArc(QRectF(8, 5, 5, 6), -60 * 16, 120 * 16);
        g.drawArc(QRectF(8, 2.5, 7.5, 11), -60 * 16, 120 * 16);
    } else {
        g.setBrush(QColor(120, 140, 170));
        g.drawRoundedRect(QRectF(5.5, 1.5, 5, 8), 2.5, 2.5);
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRectF(3.5, 4.5, 9, 8), 180 * 16, 180 * 16);
        g.drawLine(QPointF(8, 12.5), QPointF(8, 14.5));
        g.drawLine(QPointF(5.5, 14.5), QPointF(10.5, 14.5));
    }
    // The painter is ended before the pixels are read and rewritten through scanLine.
    g.end();
    if (colour != clNone) {
        // Tinted pixel by pixel so the see-through corners stay see-through.
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(line[x]);
                if (a == 0)
                    continue;
                // ColorizeColor gets plain RGB: a half-transparent pixel stored as red 60 with
                // alpha 128 reads about 120 here, and the original alpha is put back afterwards.
                const QRgb plain = qUnpremultiply(line[x]);
                const QColor tinted =
                    ToQColor(ColorizeColor(RGBColor(qRed(plain), qGreen(plain), qBlue(plain)), colour));
                line[x] = qPremultiply(qRgba(tinted.red(), tinted.green(), tinted.blue(), a));
            }
        }
    }
    // The stop mark is painted after the tint, so it keeps its red whatever the colour.
    if (stopped) {
        QPainter mark(&img);
        mark.setRenderHint(QPainter::Antialiasing);
        mark.setPen(QPen(QColor(210, 30, 30), 2));
        mark.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    return img;
}

}  // namespace

const QImage& TCallPanel::AudioPicture(int index)
{
    // Function-local static: the four pictures are drawn on the first call and shared afterwards,
    // in the order microphone, microphone stopped, speaker, speaker stopped.
    static const QImage pictures[4] = {DrawAudioPicture(false, false), DrawAudioPicture(false, true),
                                       DrawAudioPicture(true, false), DrawAudioPicture(true, true)};
    // Out-of-range indexes are clamped, so -1 gives the sending microphone and 9 the stopped
    // speaker.
    return pictures[qBound(0, index, 3)];
}

QImage TCallPanel::Picture(int index) const
{
    index = qBound(0, index, 3);
    if (fPictureColor == clNone)
        return AudioPicture(index);
    // Tinted pictures are not cached: index 3, for example, draws a speaker (3 >= 2) with the stop
    // mark (3 is odd).
    return DrawAudioPicture(index >= 2, index % 2 == 1, fPictureColor);
}

void TCallPanel::SetPictureColor(TColor colour)
{
    fPictureColor = colour;
    // Re-applies both icons from the remembered states, so the new tint shows at once.
    ShowSendVoice(fSendOn);
    ShowReceiveVoice(fReceiveOn);
}

void TCallPanel::ShowSendVoice(bool on)
{
    fSendOn = on;
    // Sending shows picture 0 and stopped shows 1; the state is kept for SetPictureColor.
    BtnMicrophoneOptions->setIcon(QIcon(QPixmap::fromImage(Picture(on ? 0 : 1))));
}

void TCallPanel::ShowReceiveVoice(bool on)
{
    fReceiveOn = on;
    BtnSpeakerOptions->setIcon(QIcon(QPixmap::fromImage(Picture(on ? 2 : 3))));
}

TCallPanel::TCallPanel(QWidget* parent) : QWidget(parent)
{
    // Starts at the video width, matching the initial true of fVideoArea.
    setFixedWidth(VideoWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    ImgYourVideo = new TVideoImage(this);
    ImgYourVideo->setObjectName(QStringLiteral("ImgYourVideo"));
    ImgYourVideo->setFixedSize(320, 240);
    // A child of the contact picture, so it lies over it; the white 82 by 62 panel around the 80
    // by 60 image at (1, 1) leaves a one-pixel white frame.
    PnlMyVideo = new QWidget(ImgYourVideo);
    PnlMyVideo->setFixedSize(82, 62);
    PnlMyVideo->setStyleSheet(QStringLiteral("background:white"));
    ImgMyVideo = new TVideoImage(PnlMyVideo);
    ImgMyVideo->setObjectName(QStringLiteral("ImgMyVideo"));
    ImgMyVideo->setGeometry(1, 1, 80, 60);
    ShowOwnVideo(false);
    column->addWidget(ImgYourVideo);

    auto* pictureButtons = new QHBoxLayout();
    BtnFloat = ChatWindowParts::ToolButton(this, QStringLiteral("浮动"), QStringLiteral("浮动视频窗口"));
    BtnFloat->setCheckable(true);
    BtnFullWindow = ChatWindowParts::ToolButton(this, QStringLiteral("全屏"), QStringLiteral("全屏显示视频"));
    BtnSnapshot = ChatWindowParts::ToolButton(this, QStringLiteral("拍照"), QStringLiteral("拍照"));
    BtnYourOptions = ChatWindowParts::ToolButton(this, QStringLiteral("选项"), QStringLiteral("视频选项"));
    // InstantPopup opens the menu on a plain click.
    BtnYourOptions->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {BtnFloat, BtnFullWindow, BtnSnapshot})
        b->setEnabled(false);
    pictureButtons->addWidget(BtnFloat);
    pictureButtons->addWidget(BtnFullWindow);
    pictureButtons->addWidget(BtnSnapshot);
    pictureButtons->addStretch();
    pictureButtons->addWidget(BtnYourOptions);
    column->addLayout(pictureButtons);

    YourMenu = new QMenu(this);
    auto* yourGroup = new QActionGroup(YourMenu);
    miShowPicture = CheckItem(YourMenu, QStringLiteral("查看显示图片(&P)"), yourGroup);
    miShowVideo = CheckItem(YourMenu, QStringLiteral("查看视频(&V)"), yourGroup);
    miShowVideo->setChecked(true);
    YourMenu->addSeparator();
    // This item is outside the exclusive group, so it is checked independently of the picture and
    // video items.
    miShowVideoForm = CheckItem(YourMenu, QStringLiteral("浮动视频窗口(&F)"));
    miSnapshot = YourMenu->addAction(QStringLiteral("拍照(&S)..."));
    BtnYourOptions->setMenu(YourMenu);

    MyMenu = new QMenu(this);
    auto* myGroup = new QActionGroup(MyMenu);
    miMyPicture = CheckItem(MyMenu, QStringLiteral("我的显示图片(&P)"), myGroup);
    miMyVideo = CheckItem(MyMenu, QStringLiteral("我的视频(&V)"), myGroup);
    miMyVideo->setChecked(true);
    MyMenu->addSeparator();
    miMySnapshot = MyMenu->addAction(QStringLiteral("拍照(&S)..."));
    // With a custom policy the widget emits customContextMenuRequested with a local position,
    // which is mapped to screen coordinates for the popup.
    ImgMyVideo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ImgMyVideo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MyMenu->popup(ImgMyVideo->mapToGlobal(p)); });

    lblAVHint = new QLabel(this);
    // Plain text, so markup put into the hint is shown as it is, not interpreted.
    lblAVHint->setTextFormat(Qt::PlainText);
    lblAVHint->setWordWrap(true);
    column->addWidget(lblAVHint);
    auto* answer = new QHBoxLayout();
    btnAcceptAV = new QPushButton(QStringLiteral("接受"), this);
    btnRejectAV = new QPushButton(QStringLiteral("拒绝"), this);
    btnCloseAV = new QPushButton(QStringLiteral("结束"), this);
    answer->addWidget(btnAcceptAV);
    answer->addWidget(btnRejectAV);
    answer->addWidget(btnCloseAV);
    answer->addStretch();
    column->addLayout(answer);
    ChkVoice = new QCheckBox(QStringLiteral("打开语音"), this);
    column->addWidget(ChkVoice);

    auto* levels = new QGridLayout();
    MasterVolume = new TQuorvixMasterVolumeControl(this);
    MasterVolume->setFixedHeight(14);
    MicrophoneVolume = new TQuorvixMicrophoneVolumeControl(this);
    MicrophoneVolume->setFixedHeight(14);
    BtnSpeakerOptions = ChatWindowParts::ToolButton(this, QStringLiteral("扬声器"), QStringLiteral("音频对话选项"));
    BtnMicrophoneOptions = ChatWindowParts::ToolButton(this, QStringLiteral("麦克风"), QStringLiteral("音频对话选项"));
    BtnSpeakerOptions->setPopupMode(QToolButton::InstantPopup);
    BtnMicrophoneOptions->setPopupMode(QToolButton::InstantPopup);
    // Icon only, at 16 by 16, the size the audio pictures are drawn at.
    for (QToolButton* b : {BtnSpeakerOptions, BtnMicrophoneOptions}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(16, 16));
    }
    levels->addWidget(BtnSpeakerOptions, 0, 0);
    levels->addWidget(MasterVolume, 0, 1);
    levels->addWidget(BtnMicrophoneOptions, 1, 0);
    levels->addWidget(MicrophoneVolume, 1, 1);
    column->addLayout(levels);
    column->addStretch();

    SpeakerMenu = new QMenu(this);
    miStopReceive = SpeakerMenu->addAction(QStringLiteral("停止接收语音数据(&S)"));
    miResumeReceive = SpeakerMenu->addAction(QStringLiteral("恢复接收语音数据(&O)"));
    BtnSpeakerOptions->setMenu(SpeakerMenu);
    MicrophoneMenu = new QMenu(this);
    miStopSend = MicrophoneMenu->addAction(QStringLiteral("停止发送语音数据(&S)"));
    miResumeSend = MicrophoneMenu->addAction(QStringLiteral("恢复发送语音数据(&O)"));
    BtnMicrophoneOptions->setMenu(MicrophoneMenu);

    // Each cast gives the initializer list one element type; these answer widgets start hidden.
    for (QWidget* w : {static_cast<QWidget*>(lblAVHint), static_cast<QWidget*>(btnAcceptAV),
                       static_cast<QWidget*>(btnRejectAV), static_cast<QWidget*>(btnCloseAV),
                       static_cast<QWidget*>(ChkVoice)})
        w->hide();
}

// The panel is moved, not hidden: at (-1000, -1000) it lies outside its 320 by 240 parent and is
// clipped away, and OwnVideoShown reads the state back from the position.
void TCallPanel::ShowOwnVideo(bool show)
{
    // Inside the contact picture or far outside it, as the window has always placed it.
    PnlMyVideo->move(show ? QPoint(1, 1) : QPoint(-1000, -1000));
}

void TCallPanel::ShowVideoArea(bool video)
{
    fVideoArea = video;
    for (QWidget* w : {static_cast<QWidget*>(ImgYourVideo), static_cast<QWidget*>(BtnFloat),
                       static_cast<QWidget*>(BtnFullWindow), static_cast<QWidget*>(BtnSnapshot),
                       static_cast<QWidget*>(BtnYourOptions)})
        w->setVisible(video);
    setFixedWidth(video ? VideoWidth : VoiceWidth);
}

// Only a position of exactly (1, 1) counts as shown; any other position reads as hidden.
bool TCallPanel::OwnVideoShown() const { return PnlMyVideo->pos() == QPoint(1, 1); }
