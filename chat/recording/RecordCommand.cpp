/*
 * Fills the record dialog with today's defaults and shows it without blocking. When the dialog
 * answers, it starts the recorder and reports the outcome through started, once for each answer.
 */
#include "chat/recording/RecordCommand.h"

#include "chat/recording/RoomRecorder.h"
#include "chat/recording/VideoRecForm.h"

#include <QMessageBox>
#include <QPointer>

void AskAndStartRecording(TVideoRecForm& dialog, TRoomRecorder& recorder, const TRecordRequest& request,
                          std::function<void(bool started)> started)
{
    dialog.FilePath = TRoomRecorder::DefaultFile(request.ProgramFolder, request.Login, request.Today);
    dialog.SaveFolder = TRoomRecorder::DefaultFolder(request.ProgramFolder, request.Login);
    dialog.SaveFileName = TRoomRecorder::DefaultFileName(request.Today);
    // A dialog destroyed before its answer counts as a cancel and is never read. The recorder is
    // captured by reference, so it must outlive the answer.
    QPointer<TVideoRecForm> form(&dialog);
    dialog.ShowModal([form, &recorder, started = std::move(started)](bool ok) {
        if (!ok || !form) {
            started(false);
            return;
        }
        QString error;
        if (!recorder.StartRecording(form->FilePath, form->RecordSlot(), &error)) {
            // The box is parented to the dialog's parent because Finish has already hidden the
            // dialog. Plain text keeps the path literal.
            auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("错误"), error, QMessageBox::Ok,
                                        form->parentWidget());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setTextFormat(Qt::PlainText);
            box->open();
            started(false);
            return;
        }
        started(true);
    });
}
