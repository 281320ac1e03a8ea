#pragma once
// Toasts: small captionless windows that slide in from the right edge of the
// work area, stay about 8 seconds and slide out. TNotifyAlertForm shows a
// line of text, TOnlineOfflineAlertForm tells that a friend came online or
// went offline. Open toasts sit in one list whose count places a new toast.
#include "chat/notices/NoticeHost.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class TQuorvixUser;

// Pacing of the slides and of the wait; tests shorten the wait.
struct TAlertTiming {
    int StepMs = 10;
    int WaitCycles = 800;  // of StepMs: 8 seconds
};

class TAlertForm : public QWidget {
    Q_OBJECT
public:
    TAlertForm(INoticeHost* host, int width, int height);
    ~TAlertForm() override;

    static TAlertTiming& Timing();
    // The open toasts, oldest first.
    static const std::vector<TAlertForm*>& Alerts();
    static void FreeAll();

    virtual void ChangeColor(TColor color);
    // Ends the toast early: slides it out 10 pixels every step, then closes it.
    void SlideOut();
    // 0 sliding in, 1 waiting, 2 sliding out, -1 done.
    int Phase() const { return fPhase; }
    int SlideInSteps() const { return fSlideInSteps; }
    void PaintBackground();
    const QImage& Background() const { return fBackground; }

    // Places the toast and starts the animation, once its controls are filled.
    void Start();

protected:
    void paintEvent(QPaintEvent*) override;
    INoticeHost* fHost;
    TColor fFirstColor = clWhite;
    TColor fSecondColor = RGBColor(0xA0, 0xA0, 0xA4);

private:
    void Animate();
    QImage fBackground;
    QTimer fAnimation;
    QRect fWorkArea;
    int fPhase = 0;
    int fWaited = 0;
    int fSlideInSteps = 0;
    bool fEarly = false;
};

class TNotifyAlertForm : public TAlertForm {
    Q_OBJECT
public:
    TNotifyAlertForm(INoticeHost* host, const QString& text);
    void ChangeColor(TColor color) override;
    QLabel* lblMsg = nullptr;
    QPushButton* spbClose = nullptr;
};

class TOnlineOfflineAlertForm : public TAlertForm {
    Q_OBJECT
public:
    explicit TOnlineOfflineAlertForm(INoticeHost* host);
    void SetUser(const std::shared_ptr<TQuorvixUser>& user);
    void SetOffline(bool offline);
    void ChangeColor(TColor color) override;

    QLabel* ImgHeadImage = nullptr;
    QPushButton* spbUserName = nullptr;
    QLabel* lblWatchword = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* spbSet = nullptr;
    QPushButton* spbClose = nullptr;
    // The head picture as shown (grey for an offline user).
    const QImage& HeadPicture() const { return fHead; }

private:
    std::shared_ptr<TQuorvixUser> fUser;
    QImage fHead;
};

// The main window's toasts: a notice, and a friend's online or offline change
// (only for friends, only once the friend list is built). Return the toast
// shown, null when none.
TNotifyAlertForm* ShowNotifyAlert(INoticeHost* host, const QString& text);
TOnlineOfflineAlertForm* ShowOnlineOfflineAlert(INoticeHost* host, const std::shared_ptr<TQuorvixUser>& user);
