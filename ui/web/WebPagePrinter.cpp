#include "ui/web/WebPagePrinter.h"

#include "platform/AtomicFile.h"
#include "ui/web/PageSetupForm.h"
#include "ui/web/PrintPreviewForm.h"

#include <QPrintDialog>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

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
    // One end per job, also when the page goes before the engine answers.
    auto done = std::make_shared<bool>(false);
    QPointer<TWebPagePrinter> self(this);
    auto finished = [self, done](bool ok) {
        if (*done || !self)
            return;
        *done = true;
        self->fPrinting = false;
        emit self->Printed(ok);
    };
    connect(view->page(), &QObject::destroyed, this, [finished] { finished(false); });
    // A PDF file takes the page engine's own pages (text stays text). The
    // bytes come back here and are written whole: the engine's file writer
    // reports to its page from a worker after the file is on disk, and
    // crashes when the page was closed in between.
    if (fPrinter.outputFormat() == QPrinter::PdfFormat && !fPrinter.outputFileName().isEmpty()) {
        const QString file = fPrinter.outputFileName();
        view->page()->printToPdf(
            [finished, file](const QByteArray& pdf) {
                finished(!pdf.isEmpty() && WriteFileAtomically(file, pdf));
            },
            fPrinter.pageLayout());
        return;
    }
    // Real printers get the rendered pages.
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
