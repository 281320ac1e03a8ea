/*
 * A window that previews PDF bytes as printed pages and deletes itself when closed. The bytes sit
 * in a buffer member that the PDF document reads from. A screen-resolution printer takes the given
 * page layout, and a preview widget asks PaintPages to draw onto that printer whenever it
 * refreshes. The print action only calls the OnPrint callback.
 */
#include "ui/web/PrintPreviewForm.h"

#include <QAction>
#include <QPdfSelection>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Pages are drawn from pictures of this resolution: sharp on screen and
// small enough that a long conversation does not take gigabytes.
constexpr double kPreviewDpi = 150.0;

}  // namespace

TPrintPreviewForm::TPrintPreviewForm(const QByteArray& pdf, const QPageLayout& layout, QWidget* parent)
    : QWidget(parent, Qt::Window), fPrinter(QPrinter::ScreenResolution)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("打印预览"));
    fData.setData(pdf);
    fData.open(QIODevice::ReadOnly);
    fDocument.load(&fData);
    fPrinter.setPageLayout(layout);
    // The printed pages already hold their margins.
    fPrinter.setFullPage(true);

    fPreview = new QPrintPreviewWidget(&fPrinter, this);
    connect(fPreview, &QPrintPreviewWidget::paintRequested, this, &TPrintPreviewForm::PaintPages);

    auto* tools = new QToolBar(this);
    tools->addAction(QStringLiteral("打印(&P)..."), this, [this] {
        if (OnPrint)
            OnPrint();
    });
    tools->addSeparator();
    tools->addAction(QStringLiteral("放大(&I)"), fPreview, [this] { fPreview->zoomIn(); });
    tools->addAction(QStringLiteral("缩小(&O)"), fPreview, [this] { fPreview->zoomOut(); });
    tools->addAction(QStringLiteral("适合宽度(&W)"), fPreview, &QPrintPreviewWidget::fitToWidth);
    tools->addAction(QStringLiteral("整页(&A)"), fPreview, &QPrintPreviewWidget::fitInView);
    tools->addSeparator();
    tools->addAction(QStringLiteral("关闭(&C)"), this, &QWidget::close);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(tools);
    layoutBox->addWidget(fPreview, 1);
    resize(640, 760);
    fPreview->fitToWidth();
}

TPrintPreviewForm::~TPrintPreviewForm()
{
    // The document reads from the buffer: close it first.
    fDocument.close();
}

int TPrintPreviewForm::PageCount() const
{
    // A PDF that failed to load reports no pages, so the paint loop draws nothing and PageText
    // returns empty strings.
    return fDocument.status() == QPdfDocument::Status::Ready ? fDocument.pageCount() : 0;
}

QString TPrintPreviewForm::PageText(int page)
{
    return page >= 0 && page < PageCount() ? fDocument.getAllText(page).text() : QString();
}

void TPrintPreviewForm::PaintPages(QPrinter* printer)
{
    QPainter painter(printer);
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    for (int i = 0; i < PageCount(); ++i) {
        // A new page is started only between pages, because the printer already begins on page
        // one.
        if (i > 0)
            printer->newPage();
        const QSizeF points = fDocument.pagePointSize(i);
        // Points are 1/72 inch: an A4 page of 595 × 842 points at 150 dpi renders as 1240 × 1754
        // pixels.
        const QSize pixels = (points * kPreviewDpi / 72.0).toSize();
        const QImage page = fDocument.render(i, pixels);
        painter.fillRect(paper, Qt::white);
        if (!page.isNull())
            painter.drawImage(QRectF(QPointF(0, 0), paper.size()), page);
    }
}
