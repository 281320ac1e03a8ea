#pragma once
// The tab strip: tab buttons left to right, then the new-tab button. Buttons
// are laid out in list order; a dropped tab changes its place in the list.
#include <QImage>
#include <QList>
#include <QWidget>

class QToolButton;
class TGXToolButton;

class TGXTabContainer : public QWidget {
    Q_OBJECT
public:
    QImage Background;  // the skin's tab-row picture, stretched
    // The tabs' pictures: the current tab, the others, a hot one that is not current.
    QImage TabActive, TabNoActive, TabInHot;
    explicit TGXTabContainer(QWidget* parent = nullptr);

    QToolButton* NewTabButton() const { return fNewTab; }
    int ButtonCount() const { return int(fTabs.size()) + 1; }  // the new-tab button included
    int TabCount() const { return int(fTabs.size()); }
    TGXToolButton* Tab(int index) const { return fTabs.value(index); }
    int IndexOf(const TGXToolButton* b) const { return int(fTabs.indexOf(const_cast<TGXToolButton*>(b))); }
    const QList<TGXToolButton*>& Tabs() const { return fTabs; }

    void InsertTab(int index, TGXToolButton* b);
    void RemoveTab(TGXToolButton* b);
    // Lays the strip out as for buttonCount buttons (the new-tab button included).
    void LayoutTabs(int buttonCount = -1);
    int TabWidth() const { return fTabWidth; }

    // Drag of a tab: the marker shows over the target; the drop moves the tab.
    void DragOverAt(TGXToolButton* dragged, const QPoint& globalPos);
    void DropAt(TGXToolButton* dragged, const QPoint& globalPos);

signals:
    void DoubleClicked();
    void DragWindow();      // left press on the empty strip
    void TabsReordered();   // repaint all tabs (1037) and place the close box (1043)

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TGXToolButton* TabAt(const QPoint& globalPos) const;

    QList<TGXToolButton*> fTabs;
    QToolButton* fNewTab;
    int fTabWidth = 180;
    QRect fMarker;
};
