#pragma once
// Drawing pieces that the contact list rows and the organisation tree nodes
// share: the selected look, the head picture with greying and flashing, the
// state mark, the caption texts and the hot-area borders.
#include "engine/model/QuorvixLoginState.h"
#include "ui/contacts/ContacterListTypes.h"
#include "platform/graphics/ColorChange.h"
#include <QImage>
#include <QPainter>
#include <QString>

class TQuorvixContactViewBase;

class TContactPainter {
public:
    static bool IsOnline(TQuorvixLoginState s) { return s == stOnline || s == stLeave; }

    // Rounded selection frame, the stretched background inside it and the inner frame.
    static void DrawSelection(QPainter& p, const TQuorvixContactViewBase& view, const QRect& outer,
                              const QRect& inner);

    // Head flash: offset of the picture and whether it shows at this step.
    static QPoint FlashOffset(int flashMode, int flashStep, bool& visible);

    // The picture to draw: a copy of the own or default picture, grey (or the
    // offline default) for offline and hidden contacts. Stored pictures are never changed.
    static QImage WorkingHeadPicture(const QImage& own, bool useOwn, const QImage& defaultPicture,
                                     const QImage& offlineDefault, TQuorvixLoginState state);

    // Leave or busy mark at the bottom-right corner of the head image.
    static void DrawStateMark(QPainter& p, const TQuorvixContactViewBase& view, const QRect& head,
                              TQuorvixLoginState state, const QString& leaveMessage);

    static QString CaptionText(TQuorvixContacterListItemCaptionStyle style, const QString& displayName,
                               const QString& loginName);
    // "（leave message）" for a leave state, else empty.
    static QString StateText(TQuorvixLoginState state, const QString& leaveMessage);

    // Border of a hot area: pressed while the left button is held, else raised.
    static void DrawAreaBorder(QPainter& p, const TQuorvixContactViewBase& view, const QRect& area,
                               bool pressed);

    // A filled rectangle of Windows edges with a pen and brush colour.
    static void FillFramed(QPainter& p, const QRect& r, TColor pen, TColor brush);

    // Draws text with its top-left at pos (Windows text-out semantics).
    static void TextOut(QPainter& p, const QPoint& pos, const QString& text, TColor color);
};
