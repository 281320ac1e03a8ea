/*
 * Lays out the import-source dialog and hands the choice to the caller through SourcePath,
 * FromFolder and ClearOldFirst. The combo's item decides the mode: picking the folder item puts
 * the home path back, and picking the file item opens Browse, whose non-blocking file dialog
 * writes its choice into the path box. Import checks the trimmed path against the mode and closes
 * the dialog as accepted or rejected, so a bad path ends the same way as a cancel.
 */
#include "FavoritesImportForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFavoritesImportForm::TFavoritesImportForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFavoritesImportForm"));
    setWindowTitle(QStringLiteral("导入收藏夹"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("请选择从何处导入"), this), 0, 0, 1, 2);
    cbFrom = new QComboBox(this);
    cbFrom->addItems({QStringLiteral("从IE收藏夹导入"), QStringLiteral("从IE收藏夹导出的文件导入")});
    grid->addWidget(cbFrom, 1, 0, 1, 2);
    edtFav = new QLineEdit(QDir::homePath(), this);  // no system favourites folder here: home
    btnBrowse = new QPushButton(QStringLiteral("浏览(&B)"), this);
    grid->addWidget(edtFav, 2, 0);
    grid->addWidget(btnBrowse, 2, 1);
    ckbNeedClearOld = new QCheckBox(QStringLiteral("导入前清空当前收藏夹"), this);
    grid->addWidget(ckbNeedClearOld, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    btnImport = new QPushButton(QStringLiteral("导入"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The width is fixed at 420, while the height follows the layout's own hint.
    resize(420, sizeHint().height());

    // activated fires on each user pick, including the item already shown, so choosing the file
    // item again reopens the chooser.
    connect(cbFrom, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            edtFav->setText(QDir::homePath());
        else
            Browse();
    });
    connect(btnBrowse, &QPushButton::clicked, this, &TFavoritesImportForm::Browse);
    connect(btnImport, &QPushButton::clicked, this, &TFavoritesImportForm::Import);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFavoritesImportForm::SourcePath() const
{
    return edtFav->text().trimmed();
}

bool TFavoritesImportForm::FromFolder() const
{
    return cbFrom->currentIndex() == 0;
}

bool TFavoritesImportForm::ClearOldFirst() const
{
    return ckbNeedClearOld->isChecked();
}

void TFavoritesImportForm::Browse()
{
    auto* dlg = new QFileDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    if (FromFolder()) {
        dlg->setWindowTitle(QStringLiteral("请选择IE收藏文件夹"));
        dlg->setFileMode(QFileDialog::Directory);
        dlg->setOption(QFileDialog::ShowDirsOnly);
        // The chooser starts in the typed folder only when that folder exists; otherwise it opens
        // wherever the file dialog defaults to.
        if (QFileInfo(SourcePath()).isDir())
            dlg->setDirectory(SourcePath());
    } else {
        dlg->setFileMode(QFileDialog::ExistingFile);
        dlg->setNameFilter(QStringLiteral("IE收藏夹文件 (*.htm *.html)"));
    }
    // The mode is fixed when the chooser opens, so a cancel treats the path according to that
    // mode.
    const bool folder = FromFolder();
    connect(dlg, &QFileDialog::fileSelected, this, [this](const QString& path) { edtFav->setText(path); });
    // A cancelled file choice empties the path; a cancelled folder choice keeps it.
    connect(dlg, &QDialog::rejected, this, [this, folder] {
        if (!folder)
            edtFav->clear();
    });
    dlg->open();
}

void TFavoritesImportForm::Import()
{
    const QFileInfo source(SourcePath());
    // Both checks use the trimmed path. Example: in file mode, a path naming an existing folder
    // fails isFile and the dialog is rejected.
    const bool ok = !SourcePath().isEmpty() && (FromFolder() ? source.isDir() : source.isFile());
    if (ok)
        accept();
    else
        reject();
}
