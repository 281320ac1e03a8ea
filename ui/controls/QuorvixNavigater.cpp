/*
 * Keeps the navigator's groups as two parallel vectors, a header bar and a scroll area at the same
 * index, both created with the navigator as parent and deleted by the groups. Changes to the
 * groups, pictures, colours, active index or size end in LayoutGroups unless BeginUpdate has set
 * fLocked; EndUpdate unlocks and lays out once. LayoutGroups stacks the bars up to the active one
 * from the top, gives the active area the space left below its bar, and stacks the later bars
 * against the bottom edge. It also stores each visible bar's index in its Tag, which the bar uses
 * when clicked.
 */
#include "ui/controls/QuorvixNavigater.h"

#include "ui/controls/QuorvixNavBar.h"
#include "platform/graphics/BitmapHelpers.h"

#include <QScrollArea>

TQuorvixNavGroups::~TQuorvixNavGroups() = default;

int TQuorvixNavGroups::Add(const QString& caption)
{
    Insert(Count(), caption);
    // The new group is always appended, so its index is the last one.
    return Count() - 1;
}

void TQuorvixNavGroups::Insert(int index, const QString& caption)
{
    // Example: -5 inserts at 0, and anything past Count appends.
    index = qBound(0, index, Count());
    auto* bar = new TQuorvixNavBar(fOwner);
    bar->SetCaption(caption);
    auto* area = new QScrollArea(fOwner);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    // Stays hidden until LayoutGroups makes its group active.
    area->hide();
    fBars.insert(fBars.begin() + index, bar);
    fAreas.insert(fAreas.begin() + index, area);
    fOwner->GroupsChanged();
}

void TQuorvixNavGroups::Delete(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= Count())
        return;
    // Bar and area are removed together so both vectors stay aligned by index.
    delete fBars[index];
    delete fAreas[index];
    fBars.erase(fBars.begin() + index);
    fAreas.erase(fAreas.begin() + index);
    fOwner->GroupsChanged();
}

void TQuorvixNavGroups::Clear()
{
    for (TQuorvixNavBar* b : fBars)
        delete b;
    for (QScrollArea* a : fAreas)
        delete a;
    fBars.clear();
    fAreas.clear();
    fOwner->GroupsChanged();
}

// No bounds check: index must be 0..Count()-1.
QString TQuorvixNavGroups::Get(int index) const { return fBars[index]->Caption(); }

void TQuorvixNavGroups::Put(int index, const QString& caption) { fBars[index]->SetCaption(caption); }

int TQuorvixNavGroups::IndexOf(const QString& caption) const
{
    for (int i = 0; i < Count(); ++i)
        if (QString::localeAwareCompare(fBars[i]->Caption().toLower(), caption.toLower()) == 0)
            return i;
    return -1;
}

void TQuorvixNavGroups::Assign(const QStringList& captions)
{
    // Locking keeps Clear and each Add from laying out; EndUpdate lays out once at the end.
    fOwner->BeginUpdate();
    Clear();
    for (const QString& c : captions)
        Add(c);
    fOwner->EndUpdate();
}

TQuorvixNavigater::TQuorvixNavigater(QWidget* parent) : TPanel(parent), fGroups(this)
{
    resize(185, 200);
}

TQuorvixNavigater::~TQuorvixNavigater()
{
    // Locking keeps the GroupsChanged call from Clear from laying out while the navigator is being
    // destroyed.
    fLocked = true;
    fGroups.Clear();
}

void TQuorvixNavigater::SetActiveGroupIndex(int index)
{
    // Example: with 3 groups, 7 becomes 2 and -4 becomes -1; at -1 every visible bar is stacked at
    // the bottom.
    fActive = qBound(-1, index, fGroups.Count() - 1);
    if (!fLocked)
        LayoutGroups();
    if (OnActiveGroupIndexChanged)
        OnActiveGroupIndexChanged(this);
}

void TQuorvixNavigater::SetPicture(int state, TSlice slice, const QImage& picture)
{
    fPictures[state][slice] = picture;
    // Only the Normal row sets the bar height and minimum size; the bars lose HasPictures until
    // the next layout sets it again.
    if (state == TQuorvixNavBar::nbNormal) {
        for (TQuorvixNavBar* b : GetGroupObjects())
            b->SetHasPictures(false);
        if (!fLocked)
            LayoutGroups();
    }
}

void TQuorvixNavigater::ChangeColor(TColor color)
{
    for (auto& state : fPictures)
        for (int slice = 0; slice < 3; ++slice) {
            // The side slices of transparent bars keep their key colour.
            if (fTransparent && slice != slMiddle)
                ColorizeKeyedPicture(state[slice], color);
            else
                ColorizeBitmap(state[slice], color);
        }
    for (TQuorvixNavBar* b : GetGroupObjects())
        b->SetHasPictures(false);
    if (!fLocked)
        LayoutGroups();
}

void TQuorvixNavigater::EndUpdate()
{
    fLocked = false;
    LayoutGroups();
}

std::vector<TQuorvixNavBar*> TQuorvixNavigater::GetGroupObjects() const
{
    std::vector<TQuorvixNavBar*> bars;
    for (int i = 0; i < fGroups.Count(); ++i)
        bars.push_back(fGroups.Bar(i));
    return bars;
}

void TQuorvixNavigater::GroupsChanged()
{
    // A deletion can leave fActive past the end; it becomes the last group, or -1 when none are
    // left.
    if (fActive >= fGroups.Count())
        fActive = fGroups.Count() - 1;
    if (!fLocked)
        LayoutGroups();
}

void TQuorvixNavigater::resizeEvent(QResizeEvent* e)
{
    TPanel::resizeEvent(e);
    if (!fLocked)
        LayoutGroups();
}

void TQuorvixNavigater::LayoutGroups()
{
    const int count = fGroups.Count();
    int visible = 0;
    for (int i = 0; i < count; ++i)
        visible += fGroups.Bar(i)->BarVisible() ? 1 : 0;
    // Bar height comes from the Normal left slice, or 20 when there is none.
    const int barH = fPictures[0][slLeft].isNull() ? 20 : fPictures[0][slLeft].height();
    int top = 1;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        TQuorvixNavBar* bar = fGroups.Bar(i);
        QScrollArea* area = fGroups.Object(i);
        bar->setVisible(bar->BarVisible());
        // Hidden bars are skipped and do not count in k, so bottom stacking considers only visible
        // bars.
        if (!bar->BarVisible()) {
            area->hide();
            continue;
        }
        bar->SetTag(i);
        bar->SetHasPictures(true);
        bar->setGeometry(1, 0, width() - 2, barH);
        area->setGeometry(1, 0, width() - 2, 0);
        if (i < fActive) {
            bar->move(1, top);
            area->hide();
            area->lower();
            // Example: barH 20 at top 1 fills y 1..20 and the next top is 22, leaving a one-pixel
            // gap.
            top = bar->geometry().bottom() + 1 + 1;
        } else if (i == fActive) {
            bar->move(1, top);
            const int contentTop = bar->geometry().bottom() + 1 + 1;
            // Example: height 200, barH 20, 4 visible bars with the active one second: contentTop
            // 43 and h = 200 - 43 - 21 * 2 - 1 = 114.
            const int h = height() - contentTop - (barH + 1) * (visible - k - 1) - 1;
            area->setGeometry(1, contentTop, width() - 2, qMax(h, 0));
            area->show();
            area->raise();
            top = area->geometry().bottom() + 1 + 1;
        } else {
            // The k-th visible bar after the active one sits (barH + 1) * (visible - k) above the
            // bottom: in the same example, at y 158 and 179.
            bar->move(1, height() - (barH + 1) * (visible - k));
            area->hide();
            area->lower();
        }
        bar->update();
        ++k;
    }
    // Minimum height counts every group, hidden ones included, plus 20 pixels.
    if (count > 0)
        setMinimumSize(fPictures[0][slLeft].width() + fPictures[0][slMiddle].width() + fPictures[0][slRight].width(),
                       (barH + 1) * count + 20);
}
