#pragma once
// Small bitmap routines of the toolkit: window regions from a key colour, a
// 3D border, pictures loaded into bitmaps of a given size. QImage only (no
// widgets), so non-GUI code can use them.
#include "platform/graphics/ColorChange.h"
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>

// Region of every pixel whose colour differs from keyColor, placed at (x, y).
QRegion CreateRegionFromBitmap(int x, int y, const QImage& bitmap, TColor keyColor);

// One-pixel frame inside rect without its corners. State 0 looks pressed,
// 1 raised, 2 flat.
void Draw3DBorder(QPainter& canvas, TColor flatColor, TColor lightColor, TColor darkColor,
                  const QRect& rect, int state);

// The colour a picture drawn "transparent" leaves out: its top-left pixel;
// clNone for an empty picture.
TColor TopLeftColor(const QImage& picture);

// The picture with every pixel of keyColor made fully transparent (ARGB32),
// for drawing it "transparent"; clNone takes the picture's top-left colour.
QImage WithoutKeyColor(const QImage& picture, TColor keyColor = clNone);

// ColorizeBitmap on a picture that is drawn transparent: its top-left colour
// stays the key colour, so the see-through area does not grow.
void ColorizeKeyedPicture(QImage& picture, TColor color);

// A new width x height white bitmap with the picture stretched into it; a null
// image when the file cannot be read.
QImage LoadPictureAsBitmap(const QString& fileName, int width, int height, bool proportional);
