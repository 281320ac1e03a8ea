#pragma once
// One group header of the navigator: three picture slices and a centred caption.
#include "ui/controls/Panel.h"

#include <QImage>

class TQuorvixNavigater;

class TQuorvixNavBar : public TPanel {
    Q_OBJECT
public:
    enum TBarState { nbNormal, nbHover, nbDown };

    explicit TQuorvixNavBar(TQuorvixNavigater* navigator);

    bool BarVisible() const { return fBarVisible; }
    // Shows or hides the whole group.
    void SetBarVisible(bool value);
    void SetCaption(const QString& caption) override;
    // The text drawn on the bar (a caption with counts); empty draws the caption.
    // Pages are still found by the caption.
    const QString& Label() const { return fLabel; }
    void SetLabel(const QString& label);
    int Tag() const { return fTag; }
    void SetTag(int tag) { fTag = tag; }
    TBarState State() const { return fState; }
    void SetState(TBarState state);
    // Set when the bar has taken the navigator's Normal pictures.
    bool HasPictures() const { return fHasPictures; }
    void SetHasPictures(bool v) { fHasPictures = v; }

signals:
    void Activated(int tag);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    TQuorvixNavigater* fNavigator;
    bool fBarVisible = true;
    QString fLabel;
    bool fHasPictures = false;
    bool fPressed = false;
    int fTag = 0;
    TBarState fState = nbNormal;
};
