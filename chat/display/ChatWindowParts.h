#pragma once
// What the chat and room windows build and do alike: their skin, their
// tool buttons and their message input box, so that both behave the same.
#include "chat/display/Face.h"
#include "suite/text/FontText.h"

#include <QString>
#include <functional>

class QLabel;
class QToolButton;
class QWidget;
class TQuorvixRichEdit;
class TQuorvixSkinForm;

namespace ChatWindowParts {

// The chat windows wear the main window's skin under its name without
// "MainForm"; a skin that cannot be loaded leaves the window's default.
void TakeHostSkin(TQuorvixSkinForm& form, QString hostSkin);

// A flat tool button; its tip is the hint, or the text when there is none.
QToolButton* ToolButton(QWidget* parent, const QString& text, const QString& hint = QString());

// A picture button of the program folder's pictures: normalFile, and
// hoverFile while the mouse is over it. The caption stays as its tip.
void SetButtonPictures(QToolButton& button, const QString& programFolder, const QString& normalFile,
                       const QString& hoverFile);

// A tool-bar button with its picture above its caption; the picture
// (relative to the program folder) keeps its see-through parts.
QToolButton* PictureToolButton(QWidget* parent, const QString& programFolder, const QString& pictureFile,
                               const QString& text, const QString& hint = QString());

// The fold picture at the talking area's edge ("imgSplit"): a click calls
// clicked. SetFoldPicture shows "Images/split.gif" while the side panel is
// shown and "Images/split2.gif" while it is folded away.
QLabel* FoldPicture(QWidget* parent, std::function<void()> clicked);
void SetFoldPicture(QLabel& picture, const QString& programFolder, bool folded);

// The font and colour of the box and of everything typed into it from now on.
void SetInputFont(TQuorvixRichEdit& input, const TFontRec& font);

// Opens the font dialog on the box's font, without blocking; a chosen font
// goes to chosen in the colour *color holds then. *color must live as long
// as owner.
void AskInputFont(QWidget* owner, TQuorvixRichEdit& input, const TColor* color,
                  std::function<void(const TFontRec& font)> chosen);

// Puts face faceIndex of the face list into the box at the cursor; an index
// outside the list does nothing. Returns what went wrong, empty when nothing did.
QString InsertListedFace(TQuorvixRichEdit& input, const TFaceLists& lists, int faceIndex);

}  // namespace ChatWindowParts
