#pragma once
// The face picker: a borderless pop-up with every face of the face list, 91
// to a page in a 13 x 7 grid. Hovering shows a larger preview and, after
// 300 ms, a hint with the name and shortcut; clicking hands the face to the
// serving window and closes. A page is drawn once and then comes from its
// cache file until the face list is saved again.
#include "chat/notices/NoticeHost.h"
#include "suite/config/FacesConfig.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class TFaceGrid;

class TSelFaceForm : public QWidget {
    Q_OBJECT
public:
    // The window a face goes to: gets the face and its list position.
    using TTarget = std::function<void(const TFace& face, int position)>;

    TSelFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* owner = nullptr);
    ~TSelFaceForm() override;

    void SetTarget(TTarget target) { fTarget = std::move(target); }
    bool HasTarget() const { return bool(fTarget); }
    // Runs the main window's custom-faces command.
    std::function<void()> OnManageFaces;

    // Moves the picker to its place at a face button (FaceRules::PickerPlace).
    void PlaceAt(const QWidget* button);
    void ResetPages();
    virtual void ChangeColor(TColor color);
    void DrawPage();
    void DrawCell(bool highlighted, int c);
    void SetPage(int page);

    int PageCount() const { return fPageCount; }
    int CurrentPage() const { return fCurrentPage; }
    int HoveredCell() const { return fHoveredCell; }
    // Cells drawn since creation (a cached page draws none).
    int CellsDrawn() const { return fCellsDrawn; }
    const QImage& PageImage() const { return fPage; }
    bool PreviewAtRight() const;

    // The grid's mouse, in its coordinates (the grid widget calls these).
    void GridMouseMove(const QPoint& at);
    void GridMouseLeave();
    void GridMousePress(const QPoint& at);

    QWidget* imgFaces() const;
    QLabel* lblPage = nullptr;
    QPushButton* spbFaceManager = nullptr;
    QPushButton* spbFirst = nullptr;
    QPushButton* spbPrev = nullptr;
    QPushButton* spbNext = nullptr;
    QPushButton* spbLast = nullptr;
    QWidget* pnlPreview = nullptr;
    QLabel* imgPreview = nullptr;
    QLabel* HintWindow = nullptr;
    QTimer HitTimer;

protected:
    // The room picker differs: no manager button, not on top, every click closes.
    struct TKind {
        bool Room = false;
    };
    TSelFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* owner, TKind kind);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    const TFace* FaceAt(int position) const;
    void ShowHint();

    INoticeHost* fHost;
    TFacesConfig& fConfig;
    TKind fKind;
    TTarget fTarget;
    TFaceGrid* fGrid = nullptr;
    QImage fPage;
    TColor fPen = clSilver, fBrush = clWhite;
    int fPageCount = 0;
    int fCurrentPage = 1;
    int fHoveredCell = -1;
    int fCellsDrawn = 0;
};

// The room window's picker.
class TRoomFaceForm : public TSelFaceForm {
    Q_OBJECT
public:
    TRoomFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* roomWindow);
    void ChangeColor(TColor color) override;
};
