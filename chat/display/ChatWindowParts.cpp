/*
 * Gives the chat and room windows the widgets they share, each either configured in place or
 * created as a child of the given parent. Picture paths are programFolder joined directly to a
 * relative file name, so programFolder must end with its separator. The font dialog and the fold
 * picture answer through callbacks, so their results arrive later from the event loop, not as
 * return values.
 */
#include "chat/display/ChatWindowParts.h"

#include "ui/controls/QuorvixRichEdit.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QFontDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QToolButton>

namespace ChatWindowParts {

void TakeHostSkin(TQuorvixSkinForm& form, QString hostSkin)
{
    // QString::remove drops every occurrence, so "BlueMainForm" becomes "Blue"; an empty result,
    // or the skin the form already wears, skips SetSkin so the skin is not loaded again.
    hostSkin.remove(QStringLiteral("MainForm"));
    if (hostSkin.isEmpty() || hostSkin == form.SkinName())
        return;
    try {
        form.SetSkin(hostSkin);
    } catch (...) {
        // The default skin stays.
    }
}

QToolButton* ToolButton(QWidget* parent, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setAutoRaise(true);
    return b;
}

void SetButtonPictures(QToolButton& button, const QString& programFolder, const QString& normalFile,
                       const QString& hoverFile)
{
    const QPixmap normal(programFolder + normalFile);
    QIcon icon(normal);
    // An auto-raised tool button draws the active picture while hovered.
    icon.addPixmap(QPixmap(programFolder + hoverFile), QIcon::Active);
    button.setIcon(icon);
    button.setIconSize(normal.size());
    // Icon only, so the caption is hidden; the next lines keep it visible as the tip when no hint
    // set one.
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (button.toolTip().isEmpty())
        button.setToolTip(button.text());
}

QToolButton* PictureToolButton(QWidget* parent, const QString& programFolder, const QString& pictureFile,
                               const QString& text, const QString& hint)
{
    QToolButton* b = ToolButton(parent, text, hint);
    const QPixmap picture(programFolder + pictureFile);
    b->setIcon(QIcon(picture));
    b->setIconSize(picture.size());
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

namespace {

// Calls back on a left click of a plain control.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> clicked) : QObject(parent), fClicked(std::move(clicked)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Fires on release of the left button, not on press; returning true keeps that release
        // from the label, and every other event goes on to the default handling.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            fClicked();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> fClicked;
};

}  // namespace

QLabel* FoldPicture(QWidget* parent, std::function<void()> clicked)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("imgSplit"));
    picture->setFixedSize(4, 8);
    picture->setCursor(Qt::PointingHandCursor);
    // Without a callback no filter is installed; the filter is the label's child, so Qt deletes it
    // with the label.
    if (clicked)
        picture->installEventFilter(new TClickFilter(picture, std::move(clicked)));
    return picture;
}

void SetFoldPicture(QLabel& picture, const QString& programFolder, bool folded)
{
    picture.setPixmap(QPixmap(programFolder + (folded ? QStringLiteral("Images/split2.gif") : QStringLiteral("Images/split.gif"))));
    picture.setToolTip(folded ? QStringLiteral("显示") : QStringLiteral("隐藏"));
}

void SetInputFont(TQuorvixRichEdit& input, const TFontRec& font)
{
    input.setFont(ToQFont(font));
    QPalette pal = input.palette();
    pal.setColor(QPalette::Text, FontQColor(font));
    input.setPalette(pal);
    // The palette colours the box as a widget, while setTextColor and setCurrentFont shape what is
    // typed from now on, so both are set.
    input.setTextColor(FontQColor(font));
    input.setCurrentFont(ToQFont(font));
}

void AskInputFont(QWidget* owner, TQuorvixRichEdit& input, const TColor* color,
                  std::function<void(const TFontRec& font)> chosen)
{
    auto* dialog = new QFontDialog(input.font(), owner);
    // The dialog deletes itself when closed, since open() returns at once and nothing else keeps
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // fontSelected comes only when the dialog is accepted; *color is read at that moment, not when
    // the dialog opened, and the connection ends if input is destroyed first.
    QObject::connect(dialog, &QFontDialog::fontSelected, &input,
                     [&input, color, chosen = std::move(chosen)](const QFont& font) {
                         chosen(FromQFont(font, *color));
                     });
    dialog->open();
}

QString InsertListedFace(TQuorvixRichEdit& input, const TFaceLists& lists, int faceIndex)
{
    if (faceIndex < 0 || faceIndex >= int(lists.Faces.size()))
        return {};
    try {
        input.InsertFace(lists.Faces[std::size_t(faceIndex)].FileName, faceIndex);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

}  // namespace ChatWindowParts
