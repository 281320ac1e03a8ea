#pragma once
// "管理自定义表情": lists the system and the custom faces, adds custom faces
// (TAddFaceForm), deletes them, changes their shortcut and name
// (TModifyFaceForm) and changes their order. Every change is saved at once.
#include "chat/faces/FaceDialog.h"
#include "suite/config/FacesConfig.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAddFaceForm;

class TModifyFaceForm : public TFaceDialog {
    Q_OBJECT
public:
    TModifyFaceForm(INoticeHost* host, TFacesConfig& config, std::shared_ptr<TFace> face, QWidget* owner);
    void btOKClick();

    QLineEdit* edShortCut = nullptr;
    QLineEdit* edName = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

private:
    TFacesConfig& fConfig;
    std::shared_ptr<TFace> fFace;
};

class TCustomFacesManagerForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TCustomFacesManagerForm(INoticeHost* host, TFacesConfig& config);

    // The 22 x 22 thumbnail of a face: its "_SmallBMP" file when there is
    // one (custom faces only), else its picture stretched.
    static QImage Thumbnail(const TFace& face, bool system);

    void ShowSystemTab();
    void ShowCustomTab();
    void btAddClick();
    void btDelClick();
    void Move(int delta);
    void btRenameClick();
    void UpdateButtons();

    // The open add and change dialogs, null when none.
    TAddFaceForm* AddDialog() const { return fAdd; }
    TModifyFaceForm* ModifyDialog() const { return fModify; }
    // Called after every save (the main window empties its picker).
    std::function<void()> OnFacesSaved;

    QPushButton* ToolButton1 = nullptr;
    QPushButton* ToolButton2 = nullptr;
    QStackedWidget* PageControl = nullptr;
    QTreeWidget* lvSystemFace = nullptr;
    QTreeWidget* lvMyFace = nullptr;
    QLabel* imgPreview = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btDel = nullptr;
    QPushButton* btRename = nullptr;
    QPushButton* btUp = nullptr;
    QPushButton* btDown = nullptr;
    QPushButton* btOK = nullptr;

private:
    QTreeWidgetItem* AddRow(QTreeWidget* list, const std::shared_ptr<TFace>& face, bool system);
    void Preview(QTreeWidgetItem* row);
    void Save();
    bool CustomTab() const;

    INoticeHost* fHost;
    TFacesConfig& fConfig;
    TAddFaceForm* fAdd = nullptr;
    TModifyFaceForm* fModify = nullptr;
};
