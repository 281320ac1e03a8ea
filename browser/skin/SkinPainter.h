#pragma once
// Draws the main window's bars and window buttons from the skin: a bar gets
// its picture stretched over its background, a button one image of a list
// chosen by its state.
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;
class QToolButton;
class QWidget;
class TGXIconsForm;

class TSkinPainter : public QObject {
    Q_OBJECT
public:
    enum class TWindowButton { Minimise = 1, MaximiseRestore = 2, Close = 3 };

    // How a tool button is drawn: its bar's picture behind, then one image of
    // each part's list picked by the button's state, then the caption when asked.
    struct TButtonPart {
        QString List;
        std::function<int(bool pressed, bool hot)> Index;
        std::function<QPoint(const QRect& button)> At;
    };
    struct TButtonArt {
        QString Background;
        std::vector<TButtonPart> Parts;
        int CaptionLeft = -1;  // caption on one line this far in from the left; -1: none
    };

    TSkinPainter(const TGXIconsForm* icons, QObject* parent);

    // The bar paints the picture stretched before its own contents.
    void AddBar(QWidget* bar, const QString& picture);
    void AddWindowButton(QToolButton* button, TWindowButton tag);
    void AddButton(QToolButton* button, TButtonArt art);
    void PaintButton(QPainter& p, const QToolButton* button, const TButtonArt& art, bool pressed, bool hot) const;
    // The image a window button shows (ImgMajor); maximised picks restore over maximise.
    static int WindowButtonImage(TWindowButton tag, bool maximised, bool pressed, bool hot);
    void PaintWindowButton(QPainter& p, const QRect& rect, TWindowButton tag, bool maximised, bool pressed,
                           bool hot) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const TGXIconsForm* fIcons;
    QHash<QObject*, QString> fBars;
    QHash<QObject*, TWindowButton> fButtons;
    QHash<QObject*, TButtonArt> fArt;
};
