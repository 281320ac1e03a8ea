/*
 * Stateless drawing helpers shared by the contact views. Each helper takes the painter, and where
 * colours or pictures are needed the view, and sets pen and brush itself. Only DrawSelection saves
 * and restores painter state; the others leave their pen and brush on the painter.
 * WorkingHeadPicture returns a value, so the view's stored pictures are not modified.
 */
#include "ui/contacts/ContactPainter.h"
#include "ui/contacts/QuorvixContactViewBase.h"
#include "platform/graphics/BitmapHelpers.h"
#include <QFontMetrics>

void TContactPainter::FillFramed(QPainter& p, const QRect& r, TColor pen, TColor brush)
{
    p.setPen(ToQColor(pen));
    p.setBrush(ToQColor(brush));
    // Shrinking by one keeps the one-pixel outline inside r; for a 10 x 10 rect the border spans
    // pixels 0..9.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void TContactPainter::DrawSelection(QPainter& p, const TQuorvixContactViewBase& view, const QRect& outer,
                                    const QRect& inner)
{
    p.save();
    // With antialiasing off, both rounded frames fall on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ToQColor(view.SelectedItemBorderColor));
    p.setBrush(ToQColor(view.SelectedItemBackColor));
    p.drawRoundedRect(outer.adjusted(0, 0, -1, -1), 2.5, 2.5);
    // The background is stretched into inner and is skipped when the picture never loaded.
    if (!view.SelectedItemBackgroud.isNull())
        p.drawImage(inner, view.SelectedItemBackgroud);
    p.setPen(ToQColor(view.SelectedItemBorderInnerColor));
    p.setBrush(Qt::NoBrush);
    // Grows inner by one pixel at top and left, so the light frame hugs the picture.
    p.drawRoundedRect(inner.adjusted(-1, -1, 0, 0), 1.5, 1.5);
    p.restore();
}

QPoint TContactPainter::FlashOffset(int flashMode, int flashStep, bool& visible)
{
    visible = true;
    // A nonzero mode blinks: even steps show and odd steps hide, with no offset. Mode 0 shakes
    // instead: step 1 is (-1,1), step 2 is (0,-1), step 3 is (1,1), and any other step rests.
    if (flashMode != 0) {
        visible = flashStep % 2 == 0;
        return {};
    }
    switch (flashStep) {
    case 1: return {-1, 1};
    case 2: return {0, -1};
    case 3: return {1, 1};
    default: return {};
    }
}

QImage TContactPainter::WorkingHeadPicture(const QImage& own, bool useOwn, const QImage& defaultPicture,
                                           const QImage& offlineDefault, TQuorvixLoginState state)
{
    QImage work = useOwn ? own : defaultPicture;
    if (state == stOffline || state == stHidden) {
        // An own picture is always greyed. A default picture is swapped for the offline default
        // when one is loaded, and is greyed otherwise.
        if (offlineDefault.isNull() || useOwn) {
            if (!work.isNull()) {
                work = work.convertToFormat(QImage::Format_RGB888);  // a copy: the stored picture stays
                GrayscaleBitmap(work);
            }
        } else {
            work = offlineDefault;
        }
    }
    return work;
}

void TContactPainter::DrawStateMark(QPainter& p, const TQuorvixContactViewBase& view, const QRect& head,
                                    TQuorvixLoginState state, const QString& leaveMessage)
{
    if (state != stLeave)
        return;
    // A leave message equal to exactly this text picks the leave picture; any other message picks
    // the busy picture.
    const QImage& mark = leaveMessage == QStringLiteral("离开") ? view.LeavePicture : view.BusyPicture;
    if (mark.isNull())
        return;
    // Aligns the mark's bottom-right with the head's: a head at (10,10) sized 20 x 20 with an 8 x
    // 8 mark draws it at (22,22).
    p.drawImage(QPoint(head.left() + head.width() - mark.width(), head.top() + head.height() - mark.height()),
                mark);
}

QString TContactPainter::CaptionText(TQuorvixContacterListItemCaptionStyle style, const QString& displayName,
                                     const QString& loginName)
{
    // An empty display name always falls back to the login, whatever the style.
    if (displayName.isEmpty() || style == csLoginName)
        return loginName;
    if (style == csDisplayName)
        return displayName;
    // The combined style reads like "Ann<ann01>".
    return displayName + QLatin1Char('<') + loginName + QLatin1Char('>');
}

QString TContactPainter::StateText(TQuorvixLoginState state, const QString& leaveMessage)
{
    return state == stLeave ? QStringLiteral("（") + leaveMessage + QStringLiteral("）") : QString();
}

void TContactPainter::DrawAreaBorder(QPainter& p, const TQuorvixContactViewBase& view, const QRect& area,
                                     bool pressed)
{
    if (area.isEmpty())
        return;
    // The last argument is 0 for a pressed area and 1 for a raised one.
    Draw3DBorder(p, view.FrameFlatColor, view.FrameLightColor, view.FrameDarkColor, area, pressed ? 0 : 1);
}

void TContactPainter::TextOut(QPainter& p, const QPoint& pos, const QString& text, TColor color)
{
    if (text.isEmpty())
        return;
    p.setPen(ToQColor(color));
    // drawText positions the baseline, so adding the font's ascent puts the text's top at pos.y.
    p.drawText(QPoint(pos.x(), pos.y() + QFontMetrics(p.font()).ascent()), text);
}
