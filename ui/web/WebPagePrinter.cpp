#include "ui/web/WebPagePrinter.h"

#include "ui/web/PageSetupForm.h"
#include "ui/web/PrintPreviewForm.h"

#include <QPrintDialog>
#include <QWebEnginePage>
#include <QWebEngineView>

TWebPagePrinter::TWebPagePrinter(QWidget* owner) : QObject(owner), fOwner(owner), fPrinter(QPrinter::HighResolution)
{
}

TWebPagePrinter::~TWebPagePrinter() = default;

void TWebPagePrinter::PageSetup()
{
    auto* dialog = new TPageSetupForm(&fPrinter, fOwner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TWebPagePrinter::Print(QWebEngineView* view)
{
    if (fPrinting || !view)
        return;  // one job at a time: the printer belongs to the running one
    // The print queue names the job after the page.
    fPrinter.setDocName(view->title());
    if (PreparePrinter) {
        if (PreparePrinter(fPrinter))
            StartPrint(view);
        return;
    }
    auto* dialog = new QPrintDialog(&fPrinter, fOwner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWebEngineView> target(view);
    connect(dialog, &QDialog::accepted, this, [this, target] {
        if (target)
            StartPrint(target);
        else
            emit Printed(false);  // the page went while the dialog was open
    });
    dialog->open();
}

void TWebPagePrinter::StartPrint(QWebEngineView* view)
{
    if (fPrinting)
        return;
    fPrinting = true;
    auto finished = [this](bool ok) {
        fPrinting = false;
        emit Printed(ok);
    };
    // A PDF file is written by the page engine itself (text stays text);
    // real printers get the rendered pages.
    if (fPrinter.outputFormat() == QPrinter::PdfFormat && !fPrinter.outputFileName().isEmpty()) {
        connect(
            view->page(), &QWebEnginePage::pdfPrintingFinished, this,
            [finished](const QString&, bool ok) { finished(ok); }, Qt::SingleShotConnection);
        view->page()->printToPdf(fPrinter.outputFileName(), fPrinter.pageLayout());
        return;
    }
    connect(view, &QWebEngineView::printFinished, this, finished, Qt::SingleShotConnection);
    view->print(&fPrinter);
}

void TWebPagePrinter::PrintPreview(QWebEngineView* view)
{
    if (fPreview) {
        fPreview->raise();
        fPreview->activateWindow();
        return;
    }
    if (fPreparingPreview || !view)
        return;
    fPreparingPreview = true;
    const QPageLayout layout = fPrinter.pageLayout();
    QPointer<TWebPagePrinter> self(this);
    QPointer<QWebEngineView> target(view);
    view->page()->printToPdf(
        [self, target, layout](const QByteArray& pdf) {
            if (!self)
                return;
            self->fPreparingPreview = false;
            if (pdf.isEmpty()) {
                emit self->PreviewFailed();
                return;
            }
            auto* preview = new TPrintPreviewForm(pdf, layout, self->fOwner);
            preview->OnPrint = [self, target] {
                if (self && target)
                    self->Print(target);
            };
            self->fPreview = preview;
            preview->show();
            preview->raise();
            preview->activateWindow();
        },
        layout);
}
