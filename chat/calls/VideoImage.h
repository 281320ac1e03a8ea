#pragma once
// One video picture: shows the newest frame stretched to the control (or a
// still picture while no call sends any) and reports double clicks.
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

class TVideoImage : public QWidget {
    Q_OBJECT
public:
    explicit TVideoImage(QWidget* parent = nullptr);

    // A frame of the call; painting happens on the next repaint only, so a
    // burst of frames costs one drawing of the newest.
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
    bool WriteEnlarged(QPainter& p);

    QImage fImage;
    // Reused between paints: where each frame column starts in the target,
    // and one widened line.
    std::vector<int> fRuns;
    std::vector<QRgb> fLine;
    int fPaints = 0;
};
