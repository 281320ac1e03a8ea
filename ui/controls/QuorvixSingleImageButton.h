/*
 * Declares a panel button that keeps one background picture and one icon per state, draws
 * whichever state is shown, and emits clicked for a left press and release on it.
 */
#pragma once
// A button drawn from one background picture and one centred icon per
// state. A click is a left press and a left release on the button.
#include "ui/controls/Panel.h"
#include "ui/graphics/QuorvixUIColor.h"

#include <QImage>
#include <array>

class TQuorvixSingleImageButton : public TPanel, public IQuorvixUIColor {
    Q_OBJECT
public:
    // These values index the five-entry picture and icon arrays.
    enum TButtonState { bsNormal, bsHover, bsDown, bsDisabled, bsFocused };

    explicit TQuorvixSingleImageButton(QWidget* parent = nullptr);

    const QImage& Picture(TButtonState s) const { return fPictures[s]; }
    const QImage& Bitmap(TButtonState s) const { return fBitmaps[s]; }
    void SetPicture(TButtonState s, const QImage& picture);
    void SetBitmap(TButtonState s, const QImage& bitmap);
    TColor DisabledColor() const { return fDisabledColor; }
    void SetDisabledColor(TColor c) { fDisabledColor = c; update(); }
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool value) { fTransparent = value; update(); }

    void ChangeColor(TColor color) override;
    // Public so callers can return the button to its resting picture.
    void RefreshButton();

    TButtonState ShownState() const { return fShown; }
    QPoint IconPos() const;
    // While pressed, the caption is shifted one pixel right and down.
    QPoint CaptionOffset() const { return fCaptionDown ? QPoint(1, 1) : QPoint(0, 0); }
    // Colour the caption is drawn in now.
    TColor CaptionColor() const;

signals:
    // Emitted only when the left button is released inside after a left press here.
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void Show(TButtonState s);

    // An empty entry draws nothing for that state.
    std::array<QImage, 5> fPictures;
    std::array<QImage, 5> fBitmaps;
    TColor fDisabledColor = 0x808080;
    TButtonState fShown = bsNormal;
    // Chooses keyed drawing for backgrounds and keyed recolouring in ChangeColor.
    bool fTransparent = false;
    // Set by a left press, cleared on any release or enable change.
    bool fPressed = false;
    bool fCaptionDown = false;
};
