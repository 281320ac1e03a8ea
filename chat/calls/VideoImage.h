#pragma once
// One video picture: shows the newest frame stretched to the control (or a
// still picture while no call sends any) and reports double clicks.
#include <QImage>
#include <QWidget>
#include <functional>

class TVideoImage : public QWidget {
    Q_OBJECT
public:
    explicit TVideoImage(QWidget* parent = nullptr);

    // A frame of the call; painting happens on the next repaint only, so a
    // burst of frames costs one drawing.
    void SetImage(const QImage& image);
    // The still picture; shown until the next frame.
    void ShowStill(const QImage& still);
    const QImage& Image() const { return fImage; }
    // Frames drawn so far (a burst counts once).
    int Paints() const { return fPaints; }

    std::function<void()> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QImage fImage;
    int fPaints = 0;
};
