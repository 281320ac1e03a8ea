#pragma once
// The print preview of a conversation: a window of its own (not modal) that
// shows the pages the page engine printed to PDF. The page engine prints
// asynchronously, while a preview paints its pages on demand, so the pages
// are printed first and the window only draws them.
#include <QBuffer>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPrinter>
#include <QWidget>
#include <functional>

class QPrintPreviewWidget;

class TPrintPreviewForm : public QWidget {
    Q_OBJECT
public:
    // pdf: the printed conversation; layout: the page set-up it was printed
    // with. The window frees itself when closed.
    TPrintPreviewForm(const QByteArray& pdf, const QPageLayout& layout, QWidget* parent = nullptr);
    ~TPrintPreviewForm() override;

    // Pages of the document (0 when the PDF could not be read).
    int PageCount() const;
    // The text on a page, as the page engine printed it.
    QString PageText(int page);
    QPrintPreviewWidget* Preview() const { return fPreview; }

    // "打印": the owner prints the conversation again through its print dialog.
    std::function<void()> OnPrint;

private:
    void PaintPages(QPrinter* printer);

    QBuffer fData;
    QPdfDocument fDocument;
    QPrinter fPrinter;
    QPrintPreviewWidget* fPreview = nullptr;
};
