#pragma once
// The custom-drawn tree inside the organisation tree view. It is as tall as
// its shown rows and is moved up and down inside the view by the picture
// scroll bar; every row is painted through one offscreen image.
#include "ui/contacts/ContactRowLayout.h"
#include <QImage>
#include <QWidget>

class TQuorvixContacterTreeView;
struct TQuorvixTreeNode;

// Geometry of one tree row, from the node, the view's switches and the text widths.
struct TTreeNodeLayout {
    int LineLeft = 0;             // indented left where the lines are drawn
    QRect HeadFrame, HeadImage;   // at rest
    bool HeadDrawn = false;
    std::array<QRect, caAreaCount> Areas{};
    std::array<bool, caAreaCount> IconDrawn{};
    std::array<QPoint, caAreaCount> IconPos{};
    int IconsWidth = 0;
    int TextLeft = 0;             // L after the head image
    QRect TextClip;
    QRect SelectionRect;
    QRect CaptionRect;
    TContactHotArea HitTest(const QPoint& p) const;
};

class TQuorvixNoScrollBarTreeView : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvixNoScrollBarTreeView(TQuorvixContacterTreeView* view);

    int ItemHeight = 18;
    int Indent = 19;
    bool LeftButtonDown = false;
    int ExpandedItemCount() const;

    QRect NodeRect(const TQuorvixTreeNode* node) const;
    // Layout of the node in a row rectangle `row`; textWidth is cw + sw + ww.
    TTreeNodeLayout LayoutNode(const TQuorvixTreeNode* node, const QRect& row, int textWidth) const;
    // Layout at the node's place in the tree, for the mouse.
    TTreeNodeLayout NodeLayout(const TQuorvixTreeNode* node) const;
    void DrawEmployeeNode(QPainter& canvas, const TQuorvixTreeNode* node, bool selected, const QRect& rect);
    // Caption, state text and signature of a node.
    void NodeTexts(const TQuorvixTreeNode* node, QString& caption, QString& state, QString& signature) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void DrawNodeLines(QPainter& canvas, const TQuorvixTreeNode* node, const QRect& rect, int left);
    int TextWidth(const TQuorvixTreeNode* node) const;

    TQuorvixContacterTreeView* m_view;
    QImage m_offscreen;
};
