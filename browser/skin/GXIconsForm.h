#pragma once
// The browser's skin pictures and image lists (drawn by the program, no
// files), the tint that gives them the messenger's main colour, and the rule
// by which the tool bars pick an image for a button's state.
#include "platform/graphics/ColorChange.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TGXIconsForm {
public:
    TGXIconsForm();

    // The pictures and lists a colour change recolours; the others keep theirs.
    static const QStringList& TintedPictures();
    static const QStringList& TintedImageLists();

    // Recolours exactly the listed pictures and image lists.
    void ApplyUIColor(TColor color);

    QImage Picture(const QString& name) const { return fPictures.value(name); }
    QList<QImage> ImageList(const QString& name) const { return fLists.value(name); }
    QImage ListImage(const QString& list, int index) const { return fLists.value(list).value(index); }
    QStringList PictureNames() const { return fPictures.keys(); }
    QStringList ImageListNames() const { return fLists.keys(); }
    void SetPicture(const QString& name, const QImage& image) { fPictures[name] = image; }

private:
    QMap<QString, QImage> fPictures;
    QMap<QString, QList<QImage>> fLists;
};

// Recolours the image in place: each pixel keeps its lightness and takes the
// colour's hue and saturation. An image without a bitmap is left alone.
void TintImage(QImage* image, TColor color);
void TintImageList(QList<QImage>& list, TColor color);

namespace ToolBarDrawing {

// The usual state index: 2 while pressed (also when hot), 1 while hot, else 0.
int StateIndex(bool pressed, bool hot);
// Buttons drawn 3/4/5 instead of 0/1/2 (the close button, the comment bars' second button).
int HighStateIndex(bool pressed, bool hot);
// The side-bar state button: 6/7/8, each 3 less while the bar is docked.
int SideBarStateIndex(bool pressed, bool hot, bool docked);
// The navigator's image: base + 0 normal, 1 hot, 2 pressed, 3 disabled.
int NavBarIndex(int base, bool pressed, bool hot, bool disabled);
// Top-left corner of a 16x16 image centred in the rectangle (division toward zero).
QPoint Centred(const QRect& r, int imageHeight = 16);

}  // namespace ToolBarDrawing
