#pragma once
// The owner-drawn, recolourable list of contacts: rows kept in order of state
// and name, a count of online contacts, flashing, hover hints and events for
// clicks on a row, its head image or its icons.
#include "ui/contacts/QuorvixContactViewBase.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListItems.h"
#include <functional>

class TNoScrollListBox;
class TListBoxScrollBar;

using TQuorvixContacterListItemNotifyEvent = std::function<void(TQuorvixContacterListItem* item)>;
class TQuorvixContacterListView;
using TQuorvixContacterListItemIconButtonEvent =
    std::function<void(TQuorvixContacterListView* sender, TQuorvixContacterListItem* item,
                       TQuorvixContacterListItemIconButtonType type)>;

class TQuorvixContacterListView : public TQuorvixContactViewBase {
    Q_OBJECT
public:
    explicit TQuorvixContacterListView(QWidget* parent = nullptr);
    ~TQuorvixContacterListView() override;

    TQuorvixContacterListItems& Items() { return m_items; }
    TNoScrollListBox* ListBox() const { return m_listBox; }
    TListBoxScrollBar* ScrollBar() const { return m_scrollBar; }

    TQuorvixContacterListItemStyle Style() const { return m_style; }
    void SetStyle(TQuorvixContacterListItemStyle style);
    TQuorvixContacterListItemCaptionStyle CaptionStyle() const { return m_captionStyle; }
    void SetCaptionStyle(TQuorvixContacterListItemCaptionStyle style);
    void RefreshItems();
    int GetTopIndex() const;
    void SetTopIndex(int index);
    int GetSelCount() const;
    // Many rows at once (a friend list): rows are neither placed nor painted
    // one by one until the outermost EndUpdate sorts and paints them all.
    void BeginUpdate() { ++m_updateDepth; }
    void EndUpdate();
    bool Updating() const { return m_updateDepth > 0; }

    bool AdjustPosition = true;
    int OnlineNumeric = 0;
    QImage DefaultPictureBig, DefaultPictureMiddle, DefaultPictureSmall;
    QImage DefaultPictureBigOffline, DefaultPictureMiddleOffline, DefaultPictureSmallOffline;
    QImage TeamManegerPicture;

    TQuorvixContacterListItemNotifyEvent OnSelectItemChanged, OnItemClick, OnItemDoubleClick, OnItemMouseEnter,
        OnItemMouseLeave, OnItemFlashCaption, OnItemOnline, OnItemOffline;
    TQuorvixContacterListItemIconButtonEvent OnItemIconButtonClick, OnItemIconButtonDblClick;

    // Mouse handling of the inner list box, in its coordinates.
    void ListMouseMove(const QPoint& p);
    void ListMouseLeave();
    void ListMouseDown(const QPoint& p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ListMouseUp(const QPoint& p, Qt::MouseButton button);
    void ListDoubleClick(const QPoint& p);

    // A row is going away: drop every reference the view keeps to it.
    void ForgetItem(TQuorvixContacterListItem* item);

protected:
    TPictureScrollBar* PictureScrollBar() const override;
    void RepaintInner() override;
    void ShowPendingHint() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TQuorvixContacterListItem* RowAt(const QPoint& p) const;
    void SetHot(TQuorvixContacterListItem* item, TContactHotArea area);
    static TQuorvixContacterListItemIconButtonType ButtonType(TContactHotArea area);

    TNoScrollListBox* m_listBox;
    TListBoxScrollBar* m_scrollBar;
    TQuorvixContacterListItems m_items;
    TQuorvixContacterListItemStyle m_style = lsMiddleHeadImage;
    TQuorvixContacterListItemCaptionStyle m_captionStyle = csDisplayName;
    TQuorvixContacterListItem* m_hotItem = nullptr;  // the one row with a hot area or caption
    QPoint m_lastMouse;
    int m_updateDepth = 0;
};
