/*
 * A dialog that edits a printer's paper size, orientation and millimetre margins. The constructor
 * fills every control from the printer's current page layout. Nothing reaches the printer until OK
 * runs Apply, which builds a new layout from the controls and sets it, so Cancel leaves the
 * printer as it was. The printer pointer is kept but not owned, and it must outlive the dialog.
 */
#include "ui/web/PageSetupForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPageSetupForm::TPageSetupForm(QPrinter* printer, QWidget* parent) : QDialog(parent), fPrinter(printer)
{
    setObjectName(QStringLiteral("PageSetupForm"));
    setWindowTitle(QStringLiteral("页面设置"));
    const QPageLayout layout = printer->pageLayout();
    auto* all = new QVBoxLayout(this);

    auto* paper = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperRow = new QFormLayout(paper);
    cbPaper = new QComboBox(paper);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    // Only these six sizes are offered; each item's data is its page size id, which Apply reads
    // back.
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
                                           QPageSize::Legal})
        cbPaper->addItem(QPageSize::name(id), int(id));
    const int current = cbPaper->findData(int(layout.pageSize().id()));
    // A printer size that is not in the list gives -1, so A4 is shown and OK would then set A4.
    cbPaper->setCurrentIndex(current >= 0 ? current : 0);
    paperRow->addRow(QStringLiteral("大小(&Z)："), cbPaper);
    all->addWidget(paper);

    auto* direction = new QGroupBox(QStringLiteral("方向"), this);
    auto* directionRow = new QHBoxLayout(direction);
    Orientation = new QButtonGroup(this);
    for (const auto& [caption, value, name] :
         {std::tuple{QStringLiteral("纵向(&O)"), QPageLayout::Portrait, "portrait"},
          std::tuple{QStringLiteral("横向(&A)"), QPageLayout::Landscape, "landscape"}}) {
        auto* b = new QRadioButton(caption, direction);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(layout.orientation() == value);
        // The button id is the orientation's enum value, so Apply can cast checkedId straight back
        // to it.
        Orientation->addButton(b, int(value));
        directionRow->addWidget(b);
    }
    all->addWidget(direction);

    auto* margins = new QGroupBox(QStringLiteral("页边距（毫米）"), this);
    auto* marginRows = new QFormLayout(margins);
    const QMarginsF mm = layout.margins(QPageLayout::Millimeter);
    auto spin = [margins](const char* name, qreal value) {
        auto* s = new QDoubleSpinBox(margins);
        s->setObjectName(QString::fromLatin1(name));
        // Margins are limited to 0–100 mm with one decimal; a larger current margin is shown, and
        // applied, as 100.
        s->setRange(0, 100);
        s->setDecimals(1);
        s->setValue(value);
        return s;
    };
    edtTop = spin("edtTop", mm.top());
    edtBottom = spin("edtBottom", mm.bottom());
    edtLeft = spin("edtLeft", mm.left());
    edtRight = spin("edtRight", mm.right());
    marginRows->addRow(QStringLiteral("上(&T)："), edtTop);
    marginRows->addRow(QStringLiteral("下(&B)："), edtBottom);
    marginRows->addRow(QStringLiteral("左(&L)："), edtLeft);
    marginRows->addRow(QStringLiteral("右(&R)："), edtRight);
    all->addWidget(margins);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Apply runs before accept, so the printer already holds the new layout when accepted is
    // emitted.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    all->addWidget(buttons);
}

void TPageSetupForm::Apply()
{
    const QPageSize size(QPageSize::PageSizeId(cbPaper->currentData().toInt()));
    // A group with no button checked reports -1, which falls back to 0, portrait.
    const auto orientation = QPageLayout::Orientation(Orientation->checkedId() < 0 ? 0 : Orientation->checkedId());
    // QMarginsF takes left, top, right, bottom, which is not the order of the form's rows.
    QPageLayout layout(size, orientation,
                       QMarginsF(edtLeft->value(), edtTop->value(), edtRight->value(), edtBottom->value()),
                       QPageLayout::Millimeter);
    fPrinter->setPageLayout(layout);
}
