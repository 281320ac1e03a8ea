#pragma once
// The detached video window: the peer's picture of one chat window's video
// call in a window of its own, resizable, on top, full screen on a double
// click. At most one exists; the chat window that opened it last owns it.
#include "ui/skin/QuorvixSkinForm.h"

#include <QPointer>
#include <functional>

class TVideoImage;

class TVideoForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    // skinName: the main window's skin name ("MainForm" is removed here).
    explicit TVideoForm(const QString& skinName);
    ~TVideoForm() override;

    // The one detached window, null when none.
    static TVideoForm* Instance();

    // Binds the window to a chat window and takes its colour. closed is called
    // when the user closes the window (the owner puts the video back); the
    // window goes with its owner.
    void SetOwnerWindow(QWidget* chatWindow, TColor color, std::function<void()> closed);
    QWidget* OwnerWindow() const { return fOwner.data(); }
    void ChangeColor(TColor color) override;

    TVideoImage* ImgYourVideo() const { return fImage; }
    // Normal → full screen, full screen or minimised → normal.
    void ImgYourVideoDblClick();
    // Closes without telling the owner (the owner frees it itself).
    void Release();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* fClient;
    TVideoImage* fImage;
    QPointer<QWidget> fOwner;
    std::function<void()> fClosed;
    QMetaObject::Connection fOwnerGone;
    bool fReleasing = false;
};
