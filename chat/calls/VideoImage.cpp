#include "chat/calls/VideoImage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QPainter>
#include <QThreadPool>
#include <cstring>
#include <vector>

namespace {

const QEvent::Type kStretchedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Nearest-neighbour stretch into 32-bit pixels: each source line is widened
// once and copied to the following lines that repeat it.
// out is a spare picture of an earlier frame, reused when it fits: a fresh
// full-screen picture per frame costs page faults on one thread and unmapping
// on the other.
QImage Stretch(const QImage& frame, QSize size, QImage out)
{
    const QImage src = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    if (out.size() != size || out.format() != QImage::Format_RGB32)
        out = QImage(size, QImage::Format_RGB32);
    if (src.isNull() || out.isNull())
        return {};
    const int w = size.width(), h = size.height();
    std::vector<int> columns(w);
    for (int x = 0; x < w; ++x)
        columns[x] = int(qint64(x) * src.width() / w);
    int lastLine = -1;
    const uchar* lastOut = nullptr;
    for (int y = 0; y < h; ++y) {
        const int sy = int(qint64(y) * src.height() / h);
        uchar* line = out.scanLine(y);
        if (sy == lastLine) {
            std::memcpy(line, lastOut, size_t(w) * 4);
            continue;
        }
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* d = reinterpret_cast<QRgb*>(line);
        for (int x = 0; x < w; ++x)
            d[x] = s[columns[x]];
        lastLine = sy;
        lastOut = line;
    }
    return out;
}

}  // namespace

// Hand-over between the control and the pool worker that stretches its
// frames: newest frame only, one job at a time. The control leaves by
// clearing Owner; a job never posts after that.
struct TVideoImage::TScaling {
    QMutex Lock;
    TVideoImage* Owner = nullptr;
    QImage Pending;
    QSize PendingSize;
    quint64 PendingNo = 0;
    bool Running = false;
    QImage Done;
    quint64 DoneNo = 0;
    QImage Spare;  // a stretched picture the control no longer shows

    void Run()
    {
        for (;;) {
            QImage frame, spare;
            QSize size;
            quint64 no = 0;
            {
                QMutexLocker lock(&Lock);
                if (Pending.isNull() || !Owner) {
                    Running = false;
                    return;
                }
                frame = std::move(Pending);
                Pending = QImage();
                size = PendingSize;
                no = PendingNo;
                spare = std::move(Spare);
                Spare = QImage();
            }
            QImage stretched = Stretch(frame, size, std::move(spare));
            QMutexLocker lock(&Lock);
            if (!Owner)
                continue;
            if (!Done.isNull() && Spare.isNull())
                Spare = std::move(Done);  // never shown: a newer one replaces it
            Done = std::move(stretched);
            DoneNo = no;
            QCoreApplication::postEvent(Owner, new QEvent(kStretchedEvent));
        }
    }
};

TVideoImage::TVideoImage(QWidget* parent) : QWidget(parent), fScaling(std::make_shared<TScaling>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    fScaling->Owner = this;
}

TVideoImage::~TVideoImage()
{
    // Events already posted are dropped with this object.
    QMutexLocker lock(&fScaling->Lock);
    fScaling->Owner = nullptr;
    fScaling->Pending = QImage();
}

// Stretching a call frame to a large window costs more than decoding it;
// that work goes to a worker so the main thread only copies the result.
bool TVideoImage::StretchesFar() const
{
    return !fImage.isNull() && qint64(width()) * height() > 4 * qint64(fImage.width()) * fImage.height();
}

void TVideoImage::SetImage(const QImage& image)
{
    fImage = image;
    ++fFrameNo;
    if (StretchesFar() && isVisible()) {
        bool start = false;
        {
            QMutexLocker lock(&fScaling->Lock);
            fScaling->Pending = image;
            fScaling->PendingSize = size();
            fScaling->PendingNo = fFrameNo;
            fAwaitedNo = fFrameNo;
            start = !fScaling->Running;
            fScaling->Running = true;
        }
        if (start)
            QThreadPool::globalInstance()->start([s = fScaling] { s->Run(); });
        // Until the stretched frame arrives the previous one stays up.
        if (!fStretched.isNull())
            return;
    }
    update();
}

void TVideoImage::ShowStill(const QImage& still) { SetImage(still); }

bool TVideoImage::event(QEvent* e)
{
    if (e->type() != kStretchedEvent)
        return QWidget::event(e);
    {
        QMutexLocker lock(&fScaling->Lock);
        if (fScaling->DoneNo <= fStretchedNo)
            return true;
        if (fScaling->Spare.isNull())
            fScaling->Spare = std::move(fStretched);
        fStretched = std::move(fScaling->Done);
        fScaling->Done = QImage();
        fStretchedNo = fScaling->DoneNo;
    }
    update();
    return true;
}

void TVideoImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (fImage.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // A stretched frame a little older than the newest is fine while the
    // newest is on its way; anything else is drawn here.
    if (StretchesFar() && fStretched.size() == size() && fStretchedNo > 0 && fAwaitedNo == fFrameNo) {
        p.drawImage(0, 0, fStretched);
        ++fPaints;
        return;
    }
    // Smooth only when shrinking; a stretched call frame stays crisp and cheap.
    p.setRenderHint(QPainter::SmoothPixmapTransform, width() < fImage.width());
    p.drawImage(rect(), fImage);
    ++fPaints;
}

void TVideoImage::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDoubleClick)
        OnDoubleClick();
}
