#pragma once
// The screen capture window: the whole primary screen frozen at opening,
// on which the user drags a rectangle and sends it (clipboard, and a picture
// in the owner chat window's input) or saves it as a bitmap. One at a time.
#include "chat/capture/ScreenSelection.h"
#include "platform/graphics/ColorChange.h"
#include "platform/graphics/ScreenGrab.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>

class QLabel;
class TQuorvixClient;

class TCopyScreenForm : public QWidget {
    Q_OBJECT
public:
    // The picture goes to deliver while owner lives; without an owner (or
    // once it is gone) only the clipboard gets it.
    using TDeliver = std::function<void(const QImage& picture)>;

    // Opens the capture unless one is open or asked for. When the screen
    // cannot be read, a message says why and no window opens (null). On
    // Wayland the desktop's screenshot portal takes the picture and the
    // window opens once it answers (null now).
    static TCopyScreenForm* Open(TQuorvixClient* client, QObject* owner, TDeliver deliver, TColor mainColor);
    // The capture window on a picture taken, or the message when there is none.
    static TCopyScreenForm* Show(const TScreenGrab& grab, TQuorvixClient* client, QObject* owner, TDeliver deliver,
                                 TColor mainColor);
    static TCopyScreenForm* Instance();

    TCopyScreenForm(const TScreenGrab& grab, TQuorvixClient* client, QObject* owner, TDeliver deliver,
                    TColor mainColor);
    ~TCopyScreenForm() override;

    const TScreenSelection& Selection() const { return fSelection; }
    // The frozen screen in device pixels, never drawn on.
    const QImage& Screen() const { return fScreen; }
    // The selection's pixels (device pixels).
    QImage SelectionImage() const;

    void SendSelection();
    void SaveSelectionAs();
    void CancelSelection();

    // Answers the save dialog at once (tests); an empty answer cancels.
    std::function<QString(const QString& proposed)> ChooseSaveFile;

    QWidget* PnlInfo = nullptr;
    QLabel* LblRGB = nullptr;
    QLabel* LblActionInfo = nullptr;
    QLabel* LblCancelInfo = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PnlInfoMouseMove(QPoint formPos);
    void ShowReadout(QPoint pos);
    void SaveTo(const QImage& picture, const QString& fileName);
    void SetHints(const QString& action, const QString& cancel);
    // The pixels the selection frame covers now (window pixels).
    QRegion FrameRegion() const;
    // Repaints where the frame was and where it is now.
    void UpdateFrame(const QRegion& before);

    QImage fScreen;
    qreal fRatio = 1;
    TScreenSelection fSelection;
    QPointer<TQuorvixClient> fClient;
    QPointer<QObject> fOwner;
    bool fHasOwner = false;
    TDeliver fDeliver;
};
