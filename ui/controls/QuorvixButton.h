#pragma once
// A push button drawn from three picture slices (left, stretched middle,
// right) per state, stretched to the button's height. A skinned window gives
// its buttons the skin's slices through ButtonFaces (ui/skin). Clicks follow the push-button rules: a left press and a
// left release on the button.
#include "ui/graphics/QuorvixUIColor.h"

#include <QImage>
#include <QPushButton>
#include <array>

class TQuorvixButton : public QPushButton, public IQuorvixUIColor {
    Q_OBJECT
    // Read by the window checks of the tests, which know no toolkit class.
    Q_PROPERTY(bool HasFaces READ HasFaces)
public:
    enum TButtonState { bsNormal, bsHover, bsDown, bsDisabled, bsFocused };
    enum TSlice { slLeft, slMiddle, slRight };

    explicit TQuorvixButton(QWidget* parent = nullptr);

    const QImage& Picture(TButtonState state, TSlice slice) const { return fPictures[state][slice]; }
    void SetPicture(TButtonState state, TSlice slice, const QImage& picture);
    // Every state has its three slices: the button is drawn as a button, not
    // as a bare caption.
    bool HasFaces() const;
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool value);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool value);

    void ChangeColor(TColor color) override;
    void RefreshButton();

    // What is shown now, and where the middle slice and the caption sit.
    TButtonState ShownState() const { return fShown; }
    QRect MiddleRect() const;
    QPoint CaptionOffset() const { return fShown == bsDown ? QPoint(1, 1) : QPoint(0, 0); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool event(QEvent*) override;

private:
    TButtonState RestingState() const;
    void Show(TButtonState state);

    std::array<std::array<QImage, 3>, 5> fPictures;
    TButtonState fShown = bsNormal;
    bool fTransparent = false;
    bool fWordWrap = false;
};
