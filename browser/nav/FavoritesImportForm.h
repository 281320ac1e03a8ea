#pragma once
// "导入收藏夹": where to import favourites from, a folder of shortcut files or
// a bookmark file another browser exported. Accepted only for a source that exists.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFavoritesImportForm : public QDialog {
    Q_OBJECT
public:
    explicit TFavoritesImportForm(QWidget* parent = nullptr);

    QString SourcePath() const;
    bool FromFolder() const;  // item 0: a folder; item 1: a bookmark file
    bool ClearOldFirst() const;

    QComboBox* cbFrom;
    QLineEdit* edtFav;
    QPushButton *btnBrowse, *btnImport, *btnCancel;
    QCheckBox* ckbNeedClearOld;

private:
    void Browse();
    void Import();
};
