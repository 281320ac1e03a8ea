#pragma once
// The small pop-up from which the user picks a chat window's background:
// one of the six scenes of the program's Back folder, a picture of the
// user's own, or none. It serves one chat window at a time and closes when
// it loses the activation.
#include "platform/graphics/ColorChange.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QToolButton;

class TSelBackForm : public QWidget {
    Q_OBJECT
public:
    // chosen: receives the chosen file ("" for none) for the chat window served.
    using TChosen = std::function<void(const QString& file)>;

    TSelBackForm(QWidget* owner, const QString& programFolder);
    ~TSelBackForm() override;
    // The one chooser, null when none is open.
    static TSelBackForm* Instance();

    // Serves the chat window (chosen is dropped when target is gone).
    void SetTarget(QWidget* target, TChosen chosen);
    QWidget* Target() const { return fTarget.data(); }
    // Shows it centred under (or above) the button, inside the work area.
    void ShowUnder(QWidget* button);

    // Scenes 1 to 6, "取消聊天场景" (0) and "自定义聊天场景..." (-1).
    void Choose(int scene);
    QToolButton* SceneButton(int scene) const;
    QToolButton* CancelButton() const { return fCancel; }
    QToolButton* CustomButton() const { return fCustom; }
    // Answers the open dialog at once (tests); an empty answer cancels.
    std::function<QString()> ChooseCustomFile;

    // The main UI colour: the outline and the dark side of the hover frames.
    void SetUIColor(TColor color);
    // Choices are tagged 1..6 (scenes), 7 (cancel) and 8 (custom); -1 is none.
    int HoverTag() const { return fHoverTag; }
    int FrameTag() const { return fFrameTag; }
    bool FramePressed() const { return fPressed; }
    // Where the pointer is, for the check that drops the frame once it left.
    std::function<QPoint()> PointerPosition;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Deliver(const QString& file);
    QWidget* Choice(int tag) const;
    void DrawFrame(int tag, bool pressed);
    void ClearFrame();
    void CheckPointerLeft();

    QString fProgramFolder;
    QPointer<QWidget> fTarget;
    TChosen fChosen;
    QToolButton* fScenes[6] = {};
    QToolButton* fCancel = nullptr;
    QToolButton* fCustom = nullptr;
    bool fDialogOpen = false;
    TColor fUIColor = 0x808080;
    int fHoverTag = -1;
    int fFrameTag = -1;
    bool fPressed = false;
    QPointer<QWidget> fSunk;  // the choice pushed in by a press, until its release
    QTimer fLeaveCheck;
};
