#pragma once
// A page control whose tabs are a vertical column of pictures on the left:
// each tab shows its page's icon over a tab picture, with the page caption
// as hint. When the column is too short two picture buttons scroll it.
#include "ui/graphics/QuorvixUIColor.h"

#include <QImage>
#include <QWidget>
#include <vector>

class TQuorvixHoverImage;

class TQuorvixPageControl : public QWidget, public IQuorvixUIColor {
    Q_OBJECT
public:
    explicit TQuorvixPageControl(QWidget* parent = nullptr);
    ~TQuorvixPageControl() override;

    // Pages are owned by the control; icon may be null.
    int AddPage(QWidget* page, const QString& caption, const QImage& icon = QImage());
    void RemovePage(int index);
    int PageCount() const { return int(fPages.size()); }
    QWidget* Page(int index) const { return fPages[index].widget; }
    int ActivePageIndex() const { return fActive; }
    // Makes a page active and updates the tabs.
    void SelectPage(int index);
    void LayoutTabs();
    void ChangeColor(TColor color) override;

    enum TScrollPicture { spUpNormal, spUpHover, spUpDisabled, spDownNormal, spDownHover, spDownDisabled };
    void SetTabPictureNormal(const QImage& img) { fTabNormal = img; Relayout(); }
    void SetTabPictureActive(const QImage& img) { fTabActive = img; Relayout(); }
    void SetTabBackground(const QImage& img) { fTabBackground = img; Relayout(); }
    void SetScrollPicture(TScrollPicture which, const QImage& img);
    int OverlapHeight() const { return fOverlap; }
    void SetOverlapHeight(int v) { fOverlap = v; Relayout(); }
    bool ButtonImageTransparent() const { return fTransparent; }
    void SetButtonImageTransparent(bool v) { fTransparent = v; Relayout(); }
    TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(TColor c) { fBorderColor = c; update(); }
    TColor BackColor() const { return fBackColor; }
    void SetBackColor(TColor c) { fBackColor = c; update(); }

    // What the layout made, for painting and tests.
    QRect PageRect() const { return fPageRect; }
    QRect FrameRect() const { return fFrameRect; }
    QRect ColumnRect() const { return fColumnRect; }
    int FirstTab() const { return fFirst; }
    TQuorvixHoverImage* TabImage(int i) const { return fTabs[i]; }
    TQuorvixHoverImage* IconImage(int i) const { return fIcons[i]; }
    TQuorvixHoverImage* ScrollUpButton() const { return fUp; }
    TQuorvixHoverImage* ScrollDownButton() const { return fDown; }
    bool ScrollUpEnabled() const { return fUpEnabled; }
    bool ScrollDownEnabled() const { return fDownEnabled; }

signals:
    void ActivePageChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct PageEntry {
        QWidget* widget;
        QString caption;
        QImage icon;
    };
    void Relayout();
    void ComputeRects();
    void SyncTabImages();
    void TabReleased(TQuorvixHoverImage* image, Qt::MouseButton button, QPoint pos);
    void ScrollClicked(TQuorvixHoverImage* button);

    std::vector<PageEntry> fPages;
    std::vector<TQuorvixHoverImage*> fTabs, fIcons;
    TQuorvixHoverImage* fUp;
    TQuorvixHoverImage* fDown;
    bool fUpEnabled = false, fDownEnabled = false;
    int fActive = -1;
    int fFirst = 0;
    int fOverlap = 0;
    bool fTransparent = true;
    QImage fTabNormal, fTabActive, fTabBackground;
    QImage fScroll[6];
    TColor fBorderColor = 0xCFA882;
    TColor fBackColor;
    QRect fPageRect, fFrameRect, fColumnRect;
};
