#pragma once
// Base of the messenger's windows: a frameless window whose frame, caption
// and caption buttons are drawn from a skin folder, shaped by a mask that
// leaves out the skin's transparent colour, movable and sizable through one
// hit-test function, recoloured from one main colour, and owning the form's
// language loader.
#include "ui/graphics/QuorvixUIColor.h"
#include "ui/skin/QuorvixSkin.h"
#include "ui/skin/SkinHitTest.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class TQuorvixMultiLanguage;

class TQuorvixSkinForm : public QWidget, public IQuorvixUIColor {
    Q_OBJECT
public:
    explicit TQuorvixSkinForm(QWidget* parent = nullptr);
    ~TQuorvixSkinForm() override;

    // Folder that holds the skin folders; default "Skins" beside the program.
    static QString SkinsFolder();
    static void SetSkinsFolder(const QString& folder);

    virtual void ApplyLanguage(const QString& fileName);
    void ChangeColor(TColor color) override;

    // Loads Skins/<name>. On failure throws TSkinError and keeps the previous
    // skin and name whole.
    void SetSkin(const QString& skinName);
    const QString& SkinName() const { return fSkinName; }
    // Set when the constructor could not load the default skin: says which
    // folder is missing or damaged. The window then has no skin frame.
    const QString& SkinError() const { return fSkinError; }
    bool HasSkin() const { return fHasSkin; }
    const TQuorvixSkin& Skin() const { return fSkin; }

    bool Sizeable() const { return fSizeable; }
    void SetSizeable(bool value);
    bool FullScreenMaximize() const { return fFullScreenMaximize; }
    void SetFullScreenMaximize(bool value) { fFullScreenMaximize = value; }
    QString Language() const;
    const QString& CustomCaption() const { return fCustomCaption; }
    void SetCustomCaption(const QString& caption);
    TColor FormColor() const { return fSkin.FormColor; }
    // The colour the window's push buttons are tinted by: the last colour the
    // window took, clNone before its first.
    TColor ButtonColor() const { return fButtonColor; }

    // The drawing steps, public so tools and tests can run them.
    QRegion BuildWindowRegion() const;
    void RenderFrame();
    TSkinHitGeometry HitGeometry() const;
    TSkinHit HitTest(QPoint clientPos) const { return SkinHitTest(HitGeometry(), clientPos); }
    // The caption text as drawn after shortening to the room it has.
    QString ShownCaption() const { return fShownCaption; }
    // The cached frame pieces: caption band, left edge, right edge, bottom band.
    const QImage& CaptionBand() const { return fCaptionBand; }
    const QImage& LeftEdge() const { return fLeftEdge; }
    const QImage& RightEdge() const { return fRightEdge; }
    const QImage& BottomBand() const { return fBottomBand; }
    // Frame of each caption button being shown: 0 normal, 1 pressed, 2 hover (plus 3 inactive).
    int ButtonFrame(TSkinHit button) const;

    TQuorvixMultiLanguage* MultiLanguage() const { return fLanguage.get(); }

protected:
    // The colour change of every recolourable control of this window (not of
    // windows inside it). Push buttons are left out: ChangeColor gives them
    // freshly tinted faces.
    void ChangeControlsColor(TColor color);

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void Relayout();
    void ResetButtonHover();
    int FrameBase() const;
    QRect ButtonRect(TSkinHit button) const;

    TQuorvixSkin fSkin;
    bool fHasSkin = false;
    bool fReady = false;
    QString fSkinName = QStringLiteral("qx");
    QString fSkinError;
    TColor fButtonColor = clNone;
    QString fCustomCaption;
    QString fShownCaption;
    bool fSizeable = true;
    bool fFullScreenMaximize = false;
    QImage fCaptionBand, fLeftEdge, fRightEdge, fBottomBand;
    QRect fIconRect, fCaptionRect, fMinRect, fMaxRect, fCloseRect;
    TSkinHit fHover = TSkinHit::Client;
    TSkinHit fPressed = TSkinHit::Client;
    QTimer fHoverTimer;
    // Manual move or resize where the window system does not offer one.
    TSkinHit fDragHit = TSkinHit::Client;
    QPoint fDragStart;
    QRect fDragGeometry;
    std::unique_ptr<TQuorvixMultiLanguage> fLanguage;
};
