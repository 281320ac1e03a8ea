/*
 * The record dialog. The caller sets FilePath, SaveFolder and SaveFileName, then calls ShowModal
 * with a callback. The dialog is application-modal but does not block the caller. OK, Cancel and
 * closing the window all go through Finish, which calls the callback at most once. The save dialog
 * changes FilePath.
 */
#include "chat/recording/VideoRecForm.h"

#include "chat/recording/RoomRecorder.h"
#include "ui/controls/QuorvixButton.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {

TQuorvixButton* NewButton(const QString& text, QWidget* parent)
{
    auto* button = new TQuorvixButton(parent);
    button->setText(text);
    button->setFixedSize(75, 23);
    return button;
}

}  // namespace

TVideoRecForm::TVideoRecForm(QWidget* owner) : TQuorvixSkinForm(owner)
{
    setWindowFlag(Qt::Dialog, true);
    // While shown, the dialog blocks input to other windows, yet show() returns at once.
    setWindowModality(Qt::ApplicationModal);
    SetSizeable(false);
    SetCustomCaption(QStringLiteral("录制视频"));
    setWindowTitle(QStringLiteral("录制视频"));

    auto* grid = new QGridLayout(this);
    lblVideoRecNumber = new QLabel(QStringLiteral("录制窗口："), this);
    cbVideoRecNumber = new QComboBox(this);
    // Item i stands for slot i + 1; RecordSlot relies on this.
    for (int slot = 1; slot <= TRoomRecorder::SlotCount; ++slot)
        cbVideoRecNumber->addItem(QStringLiteral("%1号窗口").arg(slot));
    cbVideoRecNumber->setCurrentIndex(0);
    lblFilePath = new QLabel(QStringLiteral("保存目录："), this);
    // Shows the chosen file only: the path changes through the save dialog.
    txtFilePath = new QLineEdit(this);
    txtFilePath->setReadOnly(true);
    btnSelectPath = NewButton(QStringLiteral("选择路径"), this);
    btnOK = NewButton(QStringLiteral("确定"), this);
    btnCancel = NewButton(QStringLiteral("取消"), this);

    grid->addWidget(lblVideoRecNumber, 0, 0);
    grid->addWidget(cbVideoRecNumber, 0, 1, 1, 2);
    grid->addWidget(lblFilePath, 1, 0);
    grid->addWidget(txtFilePath, 1, 1);
    grid->addWidget(btnSelectPath, 1, 2);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(btnSelectPath, &QPushButton::clicked, this, [this] { SelectPath(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Finish(false); });

    const QMargins frame = contentsMargins();
    // The client area is fixed at 325 x 209 plus the skin margins.
    setFixedSize(325 + frame.left() + frame.right(), 209 + frame.top() + frame.bottom());
}

void TVideoRecForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    for (TQuorvixButton* button : {btnSelectPath, btnOK, btnCancel})
        button->ChangeColor(color);
}

void TVideoRecForm::ShowModal(std::function<void(bool ok)> done)
{
    fDone = std::move(done);
    txtFilePath->setText(QDir::toNativeSeparators(FilePath));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

int TVideoRecForm::RecordSlot() const
{
    // Index 0 gives slot 1.
    return cbVideoRecNumber->currentIndex() + 1;
}

void TVideoRecForm::SelectPath()
{
    // Only one save dialog at a time; a click while one is open does nothing.
    if (fSaveDialog)
        return;
    fSaveDialog = new QFileDialog(this, QStringLiteral("保存录像"), SaveFolder, QStringLiteral("MPEG 视频 (*.mpg)"));
    fSaveDialog->setAttribute(Qt::WA_DeleteOnClose);
    fSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is appended when the user types a name without it.
    fSaveDialog->setDefaultSuffix(QStringLiteral("mpg"));
    // Qt's own dialog everywhere, so its question before replacing a file is the same on every desktop.
    fSaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    fSaveDialog->selectFile(SaveFileName);
    connect(fSaveDialog, &QFileDialog::fileSelected, this, [this](const QString& file) {
        // Only an accepted file changes FilePath; cancelling keeps the previous one.
        FilePath = file;
        txtFilePath->setText(QDir::toNativeSeparators(file));
    });
    // Closed either way, it deletes itself later; a new click opens a new one.
    connect(fSaveDialog, &QDialog::finished, this, [this] { fSaveDialog = nullptr; });
    fSaveDialog->open();
}

void TVideoRecForm::Finish(bool ok)
{
    // Closing the save dialog first means no file choice arrives after the answer.
    if (fSaveDialog)
        fSaveDialog->close();
    hide();
    // The callback is cleared before it runs, so a Finish or close triggered from inside it does
    // nothing more.
    if (auto done = std::exchange(fDone, nullptr))
        done(ok);
}

void TVideoRecForm::closeEvent(QCloseEvent* event)
{
    // Closing the window while an answer is pending counts as Cancel. The event is ignored and
    // Finish hides the window instead.
    if (fDone) {
        event->ignore();
        Finish(false);
        return;
    }
    TQuorvixSkinForm::closeEvent(event);
}
