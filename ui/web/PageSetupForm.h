#pragma once
// The page set-up of printing: paper, orientation and margins, applied to the
// printer when the user confirms. Our own form, opened without waiting: the
// platform's page set-up dialog applies its choice only when run in a nested
// event loop.
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QPrinter;

class TPageSetupForm : public QDialog {
    Q_OBJECT
public:
    TPageSetupForm(QPrinter* printer, QWidget* parent = nullptr);

    QComboBox* cbPaper;
    QButtonGroup* Orientation;  // ids: QPageLayout::Orientation
    QDoubleSpinBox *edtTop, *edtBottom, *edtLeft, *edtRight;  // millimetres

private:
    void Apply();

    QPrinter* fPrinter;
};
