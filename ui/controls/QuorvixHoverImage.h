#pragma once
// An image that reports the mouse entering and leaving it, and its presses
// and releases with the point inside the image.
#include <QImage>
#include <QWidget>

class TQuorvixHoverImage : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvixHoverImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return fPicture; }
    // The image is sized to its picture.
    void SetPicture(const QImage& picture);
    bool Transparent() const { return fTransparent; }
    // Transparent: pixels of the picture's top-left colour are not drawn.
    void SetTransparent(bool value);
    int Tag() const { return fTag; }
    void SetTag(int tag) { fTag = tag; }

signals:
    void OnMouseEnter(TQuorvixHoverImage* sender);
    void OnMouseLeave(TQuorvixHoverImage* sender);
    void OnMouseDown(TQuorvixHoverImage* sender, Qt::MouseButton button, QPoint pos);
    void OnMouseUp(TQuorvixHoverImage* sender, Qt::MouseButton button, QPoint pos);
    // Left press and release on the image.
    void OnClick(TQuorvixHoverImage* sender);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QImage fPicture;
    QImage fShown;
    bool fTransparent = false;
    bool fPressed = false;
    int fTag = 0;
};
