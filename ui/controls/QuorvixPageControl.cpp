/*
 * Shows one page at a time to the right of a vertical column of picture tabs, with two picture
 * buttons that scroll the column when it is too short. AddPage and RemovePage edit fPages,
 * SyncTabImages keeps one tab widget and one icon widget per page, and Relayout runs ComputeRects,
 * sizes the pages and calls LayoutTabs. LayoutTabs places the visible window of tabs starting at
 * fFirst, then calls SelectPage to restack them. A left press on an inactive tab nudges its icon,
 * TabReleased undoes the nudge and selects a page, and ScrollClicked moves fFirst by one. fActive
 * is -1 only while there are no pages.
 */
#include "ui/controls/QuorvixPageControl.h"

#include "ui/controls/QuorvixHoverImage.h"

#include <QPainter>

TQuorvixPageControl::TQuorvixPageControl(QWidget* parent) : QWidget(parent)
{
    // The back colour is taken once from the palette at construction; later palette changes do not
    // update it.
    fBackColor = FromQColor(palette().color(QPalette::Window));
    fUp = new TQuorvixHoverImage(this);
    fDown = new TQuorvixHoverImage(this);
    for (TQuorvixHoverImage* b : {fUp, fDown}) {
        b->SetTransparent(true);
        // Both buttons start parked at x = -100, outside the control; hideButtons in LayoutTabs
        // moves them back there.
        b->move(-100, 0);
        connect(b, &TQuorvixHoverImage::OnClick, this, &TQuorvixPageControl::ScrollClicked);
        // The hover picture is swapped in only while that direction is enabled, so a disabled
        // button keeps its disabled picture under the pointer.
        connect(b, &TQuorvixHoverImage::OnMouseEnter, this, [this](TQuorvixHoverImage* s) {
            const bool up = s == fUp;
            if (up ? fUpEnabled : fDownEnabled)
                s->SetPicture(fScroll[up ? spUpHover : spDownHover]);
        });
        connect(b, &TQuorvixHoverImage::OnMouseLeave, this, [this](TQuorvixHoverImage* s) {
            const bool up = s == fUp;
            if (up ? fUpEnabled : fDownEnabled)
                s->SetPicture(fScroll[up ? spUpNormal : spDownNormal]);
        });
    }
}

TQuorvixPageControl::~TQuorvixPageControl() = default;

// The page is reparented so the control deletes it with itself or in RemovePage; the first page
// added becomes active, and the return value is the new page's index.
int TQuorvixPageControl::AddPage(QWidget* page, const QString& caption, const QImage& icon)
{
    page->setParent(this);
    fPages.push_back({page, caption, icon});
    if (fActive < 0)
        fActive = 0;
    SyncTabImages();
    Relayout();
    return int(fPages.size()) - 1;
}

// Indexes out of range are ignored; the active index is clamped to the last page, which makes it
// -1 once the last page is gone.
void TQuorvixPageControl::RemovePage(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    delete fPages[index].widget;
    fPages.erase(fPages.begin() + index);
    if (fActive >= PageCount())
        fActive = PageCount() - 1;
    SyncTabImages();
    Relayout();
}

void TQuorvixPageControl::SetScrollPicture(TScrollPicture which, const QImage& img)
{
    fScroll[which] = img;
    Relayout();
}

// The colour argument is unused; only the layout and repaint are redone.
void TQuorvixPageControl::ChangeColor(TColor)
{
    // Callers recolour the pictures themselves; the column takes its brush again.
    Relayout();
}

// Nothing happens below two pages, since a single page gets no column. Each tab and its icon share
// handlers: hovering an inactive tab shows the active picture as a highlight, and a left press
// nudges the icon by (1,1).
void TQuorvixPageControl::SyncTabImages()
{
    if (PageCount() < 2)
        return;
    while (int(fTabs.size()) < PageCount()) {
        auto* tab = new TQuorvixHoverImage(this);
        auto* icon = new TQuorvixHoverImage(this);
        for (TQuorvixHoverImage* img : {tab, icon}) {
            // Both handlers compare the tab's Tag, which LayoutTabs sets to the page index, so the
            // icon and the tab act for the same page.
            connect(img, &TQuorvixHoverImage::OnMouseEnter, this, [this, tab](TQuorvixHoverImage*) {
                if (tab->Tag() != fActive)
                    tab->SetPicture(fTabActive);
            });
            connect(img, &TQuorvixHoverImage::OnMouseLeave, this, [this, tab](TQuorvixHoverImage*) {
                if (tab->Tag() != fActive)
                    tab->SetPicture(fTabNormal);
            });
            connect(img, &TQuorvixHoverImage::OnMouseDown, this, [this, tab, icon](TQuorvixHoverImage*, Qt::MouseButton b, QPoint) {
                if (tab->Tag() != fActive && b == Qt::LeftButton)
                    icon->move(icon->pos() + QPoint(1, 1));
            });
            // The release goes to TabReleased with whichever of the two images received it.
            connect(img, &TQuorvixHoverImage::OnMouseUp, this, &TQuorvixPageControl::TabReleased);
        }
        fTabs.push_back(tab);
        fIcons.push_back(icon);
    }
    // Surplus entries go from the front.
    while (int(fTabs.size()) > PageCount()) {
        delete fTabs.front();
        delete fIcons.front();
        fTabs.erase(fTabs.begin());
        fIcons.erase(fIcons.begin());
    }
}

// There are three cases. With no pages or a missing tab picture, frame and page fill the control.
// With one page, e.g. 200x100, the page spans (2,0)-(196,97). With more, e.g. tab width 40, the
// frame starts at x 39, sharing one pixel with the 40-wide column, and the page spans
// (41,0)-(197,97).
void TQuorvixPageControl::ComputeRects()
{
    const int CW = width(), CH = height(), TW = fTabNormal.width();
    fFrameRect = rect();
    fPageRect = rect();
    fColumnRect = QRect();
    if (PageCount() == 0 || fTabNormal.width() == 0 || fTabActive.width() == 0)
        return;
    if (PageCount() == 1) {
        fFrameRect = QRect(0, 0, CW - 1, CH);
        fPageRect = QRect(QPoint(2, 0), QPoint(CW - 3 - 1, CH - 2 - 1));
        return;
    }
    fFrameRect = QRect(TW - 1, 0, CW - TW + 1, CH);
    fPageRect = QRect(QPoint(TW + 1, 0), QPoint(CW - 2 - 1, CH - 2 - 1));
    fColumnRect = QRect(0, 0, TW, CH + 1);
}

void TQuorvixPageControl::Relayout()
{
    // ComputeRects must run first because LayoutTabs reads the column height from fColumnRect.
    ComputeRects();
    for (int i = 0; i < PageCount(); ++i) {
        fPages[i].widget->setGeometry(fPageRect);
        fPages[i].widget->setVisible(i == fActive);
    }
    // This only shows the buttons for several pages; LayoutTabs hides them again when every tab
    // fits or there is no room.
    const bool many = PageCount() > 1;
    fUp->setVisible(many);
    fDown->setVisible(many);
    LayoutTabs();
    update();
}

// The tabs advance by TH - fOverlap, so each one overlaps the next by fOverlap pixels. For
// example, a column of 301, a tab height of 40 and an overlap of 10 give fit = 291 / 40 = 7.
void TQuorvixPageControl::LayoutTabs()
{
    if (PageCount() <= 1 || fTabs.size() != fPages.size())
        return;
    const int TH = fTabNormal.height(), TW = fTabNormal.width();
    if (TH <= 0 || TH - fOverlap <= 0)
        return;  // nothing sensible to lay out; the tabs stay as they were
    const int N = PageCount();
    const int column = fColumnRect.height();
    int fit = (column - fOverlap) / TH;
    auto hideButtons = [this] {
        fUp->hide();
        fDown->hide();
        fUp->move(-100, fUp->y());
        fDown->move(-100, fDown->y());
        fUpEnabled = fDownEnabled = false;
    };
    // The buttons take space at the bottom of the column. With both 16 high and a column of 301,
    // upTop = 301 - 32 - 4 = 265, fit becomes (265 - 10) / 40 = 6, and the down button sits at
    // 283.
    if (fit < N) {
        const QImage& upN = fScroll[spUpNormal];
        const QImage& downN = fScroll[spDownNormal];
        const int upTop = column - upN.height() - downN.height() - 4;
        // If the buttons leave no room, the tabs are not repositioned at all.
        if (upTop <= 0) {
            hideButtons();
            return;
        }
        fUp->show();
        fDown->show();
        fit = (upTop - fOverlap) / TH;
        // Up is enabled while tabs are hidden above the window, and down while pages lie past it;
        // each tooltip gives that count and is empty when the button is disabled.
        fUpEnabled = fFirst > 0;
        fUp->SetPicture(fScroll[fUpEnabled ? spUpNormal : spUpDisabled]);
        fUp->move((TW - upN.width()) / 2, upTop);
        fUp->setToolTip(fUpEnabled ? QStringLiteral("可上翻 %1 页").arg(fFirst) : QString());
        fDownEnabled = fFirst + fit < N;
        fDown->SetPicture(fScroll[fDownEnabled ? spDownNormal : spDownDisabled]);
        fDown->move((TW - downN.width()) / 2, column - downN.height() - 2);
        fDown->setToolTip(fDownEnabled ? QStringLiteral("可下翻 %1 页").arg(N - fFirst - fit) : QString());
    } else {
        hideButtons();
    }
    // This pulls the window back when room grew or pages went away, e.g. N 10, fit 7, fFirst 5
    // becomes 3; when everything fits it becomes 0.
    if (N - fit < fFirst)
        fFirst = qMax(N - fit, 0);
    for (int i = 0; i < N; ++i) {
        TQuorvixHoverImage* tab = fTabs[i];
        TQuorvixHoverImage* icon = fIcons[i];
        // Tabs before fFirst are hidden without being moved; tabs past the window are still placed
        // but hidden.
        if (i < fFirst) {
            tab->hide();
            icon->hide();
            continue;
        }
        tab->SetTag(i);
        tab->SetTransparent(fTransparent);
        tab->SetPicture(i == fActive ? fTabActive : fTabNormal);
        // With a tab height of 40 and an overlap of 10, the third visible tab lands at y = 60.
        tab->move(0, (TH - fOverlap) * (i - fFirst));
        tab->setToolTip(fPages[i].caption);
        tab->lower();
        const bool visible = i - fFirst < fit;
        tab->setVisible(visible);
        icon->SetTag(i);
        icon->SetTransparent(true);
        icon->SetPicture(fPages[i].icon);
        icon->setToolTip(fPages[i].caption);
        // The icon is centred across the tab and vertically within the part not covered by the
        // next tab.
        icon->move(tab->x() + RoundEven((tab->width() - icon->width()) / 2.0),
                   tab->y() + RoundEven((tab->height() - icon->height() - fOverlap) / 2.0));
        icon->setVisible(visible && !fPages[i].icon.isNull());
    }
    // This restacks the tabs; it emits nothing because the index is unchanged.
    SelectPage(fActive);
}

// Only the active page is visible. The active tab and its icon are raised so their overlapped
// strip shows on top. Inactive icons are lowered before their tabs, so each tab ends up beneath
// its own icon. The scroll buttons are raised last so they stay above all tabs.
void TQuorvixPageControl::SelectPage(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    const bool changed = index != fActive;
    fActive = index;
    for (int i = 0; i < PageCount(); ++i)
        fPages[i].widget->setVisible(i == fActive);
    if (fTabs.size() == fPages.size()) {
        for (int i = 0; i < int(fTabs.size()); ++i) {
            if (i == fActive) {
                fTabs[i]->SetPicture(fTabActive);
                fTabs[i]->raise();
                fIcons[i]->raise();
            } else {
                fTabs[i]->SetPicture(fTabNormal);
                fIcons[i]->lower();
                fTabs[i]->lower();
            }
        }
        fUp->raise();
        fDown->raise();
    }
    if (changed)
        emit ActivePageChanged(index);
}

// Releases on the active tab are ignored, matching the press handler, which nudged nothing for it.
void TQuorvixPageControl::TabReleased(TQuorvixHoverImage* image, Qt::MouseButton button, QPoint pos)
{
    if (button != Qt::LeftButton)
        return;
    const int i = image->Tag();
    if (i == fActive)
        return;  // the active tab has no handlers
    // This undoes the (1,1) nudge from the press before any early return.
    fIcons[i]->move(fIcons[i]->pos() - QPoint(1, 1));
    // Only a release on the image counts.
    if (!image->rect().contains(pos))
        return;
    int target = i;
    const int TH = fTabNormal.height();
    // On transparent tabs, a release in the bottom fOverlap strip, e.g. y > 30 for a height of 40
    // and an overlap of 10, on a pixel matching the top-left pixel selects the next tab, which
    // shows through there. Icon coordinates are converted into tab coordinates first. The last tab
    // has nothing beneath it.
    if (fTransparent && i < PageCount() - 1) {
        // In the overlap zone a transparent pixel belongs to the tab beneath.
        const QPoint p = image == fTabs[i] ? pos : pos + fIcons[i]->pos() - fTabs[i]->pos();
        if (p.y() > TH - fOverlap) {
            const QImage pic = AsBitmap24(fTabNormal);
            if (!pic.rect().contains(p))
                return;
            if (pic.pixel(p) == pic.pixel(0, 0))
                target = i + 1;
        }
    }
    if (target != fActive)
        SelectPage(target);
}

// A disabled button does nothing; LayoutTabs then recomputes both enable states and clamps fFirst.
void TQuorvixPageControl::ScrollClicked(TQuorvixHoverImage* button)
{
    if (button == fUp && fUpEnabled)
        --fFirst;
    else if (button == fDown && fDownEnabled)
        ++fFirst;
    else
        return;
    LayoutTabs();
}

void TQuorvixPageControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!fColumnRect.isEmpty()) {
        // The QBrush tiles the background image over the column.
        if (!fTabBackground.isNull())
            p.fillRect(fColumnRect, QBrush(fTabBackground));
    }
    p.setPen(ToQColor(fBorderColor));
    p.setBrush(Qt::NoBrush);
    // A QRect outline covers one pixel more than its width, so it is shrunk by one to stay inside
    // the frame rectangle.
    p.drawRect(fFrameRect.adjusted(0, 0, -1, -1));
}

void TQuorvixPageControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Relayout();
}
