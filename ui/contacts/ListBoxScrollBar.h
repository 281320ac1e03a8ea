#pragma once
// Picture scroll bar of the contact list: scrolls the list box by rows.
#include "ui/contacts/PictureScrollBar.h"

class TNoScrollListBox;

class TListBoxScrollBar : public TPictureScrollBar {
    Q_OBJECT
public:
    TListBoxScrollBar(QWidget* view, const TScrollBarPictures* pictures, TNoScrollListBox* listBox);

protected:
    int ContentHeight() const override;
    int ItemHeight() const override;
    int Scrolled() const override;
    void PlaceInner(int width) override;
    bool LineStep(int direction) override;
    bool PageStep(int direction) override;
    void DragBy(int pixels) override;

private:
    TNoScrollListBox* m_listBox;
};
