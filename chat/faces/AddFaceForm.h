#pragma once
// "添加表情": picks one or more picture files and stores them as custom faces
// (TFaceImporter). With one file the user may give its shortcut and name;
// with several the file names may serve as both. Shown window-modal; the
// answer arrives through OnDone.
#include "chat/faces/FaceImporter.h"
#include "chat/faces/FaceDialog.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TAddFaceForm : public TFaceDialog {
    Q_OBJECT
public:
    TAddFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* owner = nullptr);

    // The files as the open dialog returns them (tests and the chat display
    // call it directly).
    void ChooseFiles(const QStringList& files);
    // "确定".
    void btOKClick();

    int FileCount() const { return int(fFiles.size()); }
    // One entry per chosen file, empty where the face was refused.
    std::vector<std::optional<TFace>> Faces;
    const TImportCounts& Counts() const { return fCounts; }

    QLineEdit* edFileNames = nullptr;
    QPushButton* btBrowse = nullptr;
    QLineEdit* edShortCut = nullptr;
    QCheckBox* cbAutoShortCut = nullptr;
    QLineEdit* edName = nullptr;
    QCheckBox* cbAutoName = nullptr;
    QLabel* lblState = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

private:
    TFacesConfig& fConfig;
    TFaceImporter fImporter;
    QStringList fFiles;
    TImportCounts fCounts;
};

// The add-face dialog for one picture (a picture of the chat display):
// prefilled from the file, its browse button disabled, shown.
TAddFaceForm* ShowAddFaceForPicture(INoticeHost* host, TFacesConfig& config, QWidget* owner, const QString& file);
