#pragma once
// A tab's button on the strip: site icon (animated while loading), caption
// cut to its width, left click selects the page, right click opens the tab
// menu, a drag past the threshold moves the tab.
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

class IGXMainForm;
class TGXTabContainer;
class TGXWebBrowserPage;

class TGXToolButton : public QToolButton {
    Q_OBJECT
public:
    TGXToolButton(TGXTabContainer* strip, TGXWebBrowserPage* page, IGXMainForm* host);

    TGXWebBrowserPage* Page() const;
    const QIcon& SiteIcon() const { return fIcon; }
    bool IsAnimating() const { return fTimer.isActive(); }
    QString ShownCaption() const;  // the caption as drawn (cut to the width)

    void SetTabCaption(const QString& title);
    void SetTabIcon(const QString& file);
    void StartLoadingAnimation();
    void StopLoadingAnimation();
    void AnimationTick();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void TabMouseDown(QMouseEvent* e);

    TGXTabContainer* fStrip;
    QPointer<TGXWebBrowserPage> fPage;
    IGXMainForm* fHost;
    QIcon fIcon;
    QTimer fTimer;
    int fFrame = 0;
    QPoint fPressPos;
    bool fPressed = false;
    bool fDragging = false;
};
