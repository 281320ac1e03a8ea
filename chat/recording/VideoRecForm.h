#pragma once
// The record dialog: which slot to record and the file to record into.
// Shown modally without a nested event loop: OnClose gets the answer. The
// path box only shows the file; it changes through "选择路径", whose save
// dialog asks before an existing file is replaced.
#include "ui/skin/QuorvixSkinForm.h"

#include <QString>
#include <functional>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class TQuorvixButton;

class TVideoRecForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    // owner: the room window; the dialog goes with it.
    explicit TVideoRecForm(QWidget* owner = nullptr);

    void ChangeColor(TColor color) override;

    // The file to record into; shown in the path box when the dialog shows.
    QString FilePath;
    // Where the save dialog of "选择路径" starts, and the name it offers.
    QString SaveFolder;
    QString SaveFileName;

    // Shows the dialog modally; done is called once when it closes, with
    // whether "确定" closed it.
    void ShowModal(std::function<void(bool ok)> done);
    // The chosen slot, 1 to 5.
    int RecordSlot() const;
    // The save dialog while "选择路径" has it open.
    QFileDialog* SaveDialog() const { return fSaveDialog; }

    QLabel* lblVideoRecNumber = nullptr;
    QComboBox* cbVideoRecNumber = nullptr;
    QLabel* lblFilePath = nullptr;
    QLineEdit* txtFilePath = nullptr;
    TQuorvixButton* btnSelectPath = nullptr;
    TQuorvixButton* btnOK = nullptr;
    TQuorvixButton* btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SelectPath();
    void Finish(bool ok);

    QFileDialog* fSaveDialog = nullptr;
    std::function<void(bool)> fDone;
};
