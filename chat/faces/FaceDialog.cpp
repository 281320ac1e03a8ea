/*
 * Base of the face dialogs: a modal, fixed-size skinned window that deletes itself on close. OK,
 * Escape and closing the window all end in Finish, which reports through OnDone once.
 */
#include "chat/faces/FaceDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

TFaceDialog::TFaceDialog(INoticeHost* host, const QString& caption, QWidget* owner) : TQuorvixSkinForm(owner)
{
    setWindowFlag(Qt::Dialog, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    SetSizeable(false);
    try {
        SetSkin(ChildSkinName(host->SkinName()));
    } catch (...) {
        // The default skin stays.
    }
    SetCustomCaption(caption);
    setWindowTitle(caption);
}

void TFaceDialog::Finish(bool ok)
{
    // Finish calls close(), whose closeEvent calls Finish(false) again; fDone makes that second
    // call return here.
    if (fDone)
        return;
    fDone = true;
    if (OnDone)
        OnDone(ok);
    close();
}

void TFaceDialog::closeEvent(QCloseEvent* event)
{
    Finish(false);
    TQuorvixSkinForm::closeEvent(event);
}

void TFaceDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Finish(false);
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}
