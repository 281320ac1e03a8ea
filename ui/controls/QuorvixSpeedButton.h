#pragma once
// A flat button with an icon and a caption, framed while hovered or pressed.
#include "ui/graphics/QuorvixUIColor.h"

#include <QIcon>
#include <QWidget>

class TQuorvixSpeedButton : public QWidget, public IQuorvixUIColor {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

    explicit TQuorvixSpeedButton(QWidget* parent = nullptr);

    QString Caption() const { return fCaption; }
    void SetCaption(const QString& caption);
    const QIcon& Icon() const { return fIcon; }
    // Also takes the icon's size as the drawing size.
    void SetIcon(const QIcon& icon);
    int IconWidth() const { return fIconWidth; }
    int IconHeight() const { return fIconHeight; }
    void SetIconSize(int w, int h);
    TButtonLayout Layout() const { return fLayout; }
    void SetLayout(TButtonLayout layout);
    bool ShowBorder() const { return fShowBorder; }
    void SetShowBorder(bool v) { fShowBorder = v; update(); }
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool v);
    bool AutoSize() const { return fAutoSize; }
    void SetAutoSize(bool v);

    void ChangeColor(TColor color) override;

    TColor DownColor() const { return fDownColor; }
    TColor HoverColor() const { return fHoverColor; }
    TColor FillColor() const { return fFillColor; }
    bool Hovered() const { return fHover; }
    bool Pressed() const { return fPressed; }
    // Where the icon and the caption are drawn at the current size.
    QPoint IconPos() const;
    QRect CaptionRect() const;
    // The width AutoSize gives, or the current width without it.
    int AutoWidth() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void ApplyAutoSize();
    QSize TextSize() const;

    QString fCaption;
    QIcon fIcon;
    int fIconWidth = 0;
    int fIconHeight = 0;
    TButtonLayout fLayout = blGlyphRight;
    bool fShowBorder = true;
    bool fTransparent = true;
    bool fAutoSize = false;
    TColor fDownColor = 0xC0C0C0;
    TColor fHoverColor = 0x808080;
    TColor fFillColor = 0xEFEFEF;
    bool fHover = false;
    bool fPressed = false;
};
