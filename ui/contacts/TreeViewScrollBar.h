#pragma once
// Picture scroll bar of the organisation tree: moves the whole tree, which is
// as tall as its shown rows, up and down inside the view.
#include "ui/contacts/PictureScrollBar.h"

class TQuorvixNoScrollBarTreeView;

class TTreeViewScrollBar : public TPictureScrollBar {
    Q_OBJECT
public:
    TTreeViewScrollBar(QWidget* view, const TScrollBarPictures* pictures, TQuorvixNoScrollBarTreeView* tree);

    int TreeTop() const;
    // Moves the tree, kept between its end and its top.
    void SetTreeTop(int top);
    int MinTop() const;  // top when scrolled to the end

protected:
    int ContentHeight() const override;
    int ItemHeight() const override;
    int Scrolled() const override;
    bool AtEnd() const override;
    void BeforeLayout() override;
    void PlaceInner(int width) override;
    bool LineStep(int direction) override;
    bool PageStep(int direction) override;
    void DragBy(int pixels) override;

private:
    bool MoveBy(int direction, int pixels);
    TQuorvixNoScrollBarTreeView* m_tree;
};
