#pragma once
// Prints what a web view shows: the print dialog with the desktop's printers
// (a PDF file printer where none is installed), the page set-up and a print
// preview window. Nothing here waits: each dialog is opened and its answer
// comes back by signal, so the caller's window stays responsive.
#include <QObject>
#include <QPointer>
#include <QPrinter>

#include <functional>

class QWebEngineView;
class QWidget;
#include "ui/web/PrintPreviewForm.h"

class TWebPagePrinter : public QObject {
    Q_OBJECT
public:
    // owner: the window the dialogs and the preview belong to.
    explicit TWebPagePrinter(QWidget* owner);
    ~TWebPagePrinter() override;

    // Page set-up kept for every later print and preview.
    QPrinter& Printer() { return fPrinter; }
    void PageSetup();
    // Asks in the print dialog, then prints the view's page.
    void Print(QWebEngineView* view);
    // Prints the page into a preview window of its own.
    void PrintPreview(QWebEngineView* view);
    bool Printing() const { return fPrinting; }
    // Where set, prepares the printer in place of the print dialog (false
    // cancels): a test prints into a file this way.
    std::function<bool(QPrinter& printer)> PreparePrinter;
    TPrintPreviewForm* PreviewWindow() const { return fPreview; }

signals:
    void Printed(bool ok);
    void PreviewFailed();

private:
    void StartPrint(QWebEngineView* view);

    QWidget* fOwner;
    QPrinter fPrinter;
    bool fPrinting = false;
    bool fPreparingPreview = false;
    QPointer<TPrintPreviewForm> fPreview;
};
