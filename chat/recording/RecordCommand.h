#pragma once
// What the room window's record button does when no recording runs: offer
// today's default file and the slots in the record dialog, then start
// recording the chosen slot into the chosen file. A file that cannot be
// created is reported in a message box ("错误") that names it.
#include <QDate>
#include <QString>
#include <functional>

class QWidget;
class TRoomRecorder;
class TVideoRecForm;

struct TRecordRequest {
    QString ProgramFolder;  // the messenger's folder, holding Users/
    QString Login;          // the own login
    QDate Today;
};

// started(true) once recording runs; started(false) on cancel or failure.
// Returns at once; the dialog stays open until the user answers.
void AskAndStartRecording(TVideoRecForm& dialog, TRoomRecorder& recorder, const TRecordRequest& request,
                          std::function<void(bool started)> started);
