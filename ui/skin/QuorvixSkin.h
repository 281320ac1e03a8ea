#pragma once
// One skin folder as read from its SkinConfig.XML: the nine frame and button
// bitmaps, the colours, the caption metrics and the button positions. A load
// builds a new object, so a failed load leaves the skin in use whole.
#include "platform/graphics/ColorChange.h"

#include <QImage>
#include <QString>
#include <stdexcept>

class TSkinError : public std::runtime_error {
public:
    explicit TSkinError(const QString& message) : std::runtime_error(message.toStdString()), fMessage(message) {}
    const QString& Message() const { return fMessage; }

private:
    QString fMessage;
};

class TQuorvixSkin {
public:
    // The system's texts for the two failures the user can mend by reinstalling.
    static QString NoConfigText() { return QStringLiteral("没有找到指定的界面配置文件"); }
    static QString DamagedText() { return QStringLiteral("文件遭破坏，请重新安装！"); }

    // Reads folder/SkinConfig.XML. Throws TSkinError: NoConfigText() (with the
    // folder) when the file is missing, DamagedText() (with the file) when a
    // bitmap is missing or unreadable, and a text naming the element when a
    // value of the metrics groups is missing or not an integer.
    static TQuorvixSkin Load(const QString& folder);

    QImage BmpIcon, BmpLeft, BmpCaption, BmpRight, BmpBottom, BmpMin, BmpRestore, BmpMax, BmpClose;
    // Active halves, used only for the window region.
    QImage ActiveLeft, ActiveCaption, ActiveRight, ActiveBottom;

    TColor CaptionActiveColor = SystemColor(COLOR_CAPTIONTEXT);
    TColor CaptionDeActiveColor = SystemColor(COLOR_INACTIVECAPTIONTEXT);
    TColor TextColor = SystemColor(COLOR_WINDOWTEXT);
    TColor FormColor = SystemColor(COLOR_BTNFACE);
    TColor TransparentColor = 0x00FF00FF;

    QString CaptionFont;
    int CaptionFontSize = 0;
    int ImageIconLeft = 0, ImageIconTop = 0, CaptionTextLeft = 0, CaptionTop = 0;
    int LeftCaptionWidth = 0, RightCaptionWidth = 0, LeftBottomWidth = 0, RightBottomWidth = 0;
    bool AllowChangeSkinColor = false, AllowChangeFormColor = false, AllowDeactivateSkin = false;
    // Button tops include CaptionTop.
    int CloseBtnTop = 0, CloseBtnRight = 0, MaxAndRestoreBtnTop = 0, MaxAndRestoreBtnRight = 0;
    int MinBtnTop = 0, MinBtnRight = 0;

    // Derived sizes.
    int L = 0, T = 0, R = 0, B = 0;
    QSize MinFrame, MaxFrame, CloseFrame;
};

// "123", "-4" or "$1F" as the integer it spells; false when it is none.
bool ParseSkinInteger(const QString& text, int& value);
