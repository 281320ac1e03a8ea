#pragma once
// One video picture: shows the newest frame stretched to the control (or a
// still picture while no call sends any) and reports double clicks.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class TVideoImage : public QWidget {
    Q_OBJECT
public:
    explicit TVideoImage(QWidget* parent = nullptr);
    ~TVideoImage() override;

    // A frame of the call; painting happens on the next repaint only, so a
    // burst of frames costs one drawing.
    void SetImage(const QImage& image);
    // The still picture; shown until the next frame.
    void ShowStill(const QImage& still);
    const QImage& Image() const { return fImage; }
    // Frames drawn so far (a burst counts once).
    int Paints() const { return fPaints; }

    std::function<void()> OnDoubleClick;

    struct TScaling;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    bool StretchesFar() const;

    QImage fImage;
    // The newest frame already stretched to the control's size by a worker,
    // so painting a large window is a plain copy on the main thread.
    QImage fStretched;
    quint64 fFrameNo = 0;
    quint64 fStretchedNo = 0;
    quint64 fAwaitedNo = 0;
    std::shared_ptr<TScaling> fScaling;
    int fPaints = 0;
};
