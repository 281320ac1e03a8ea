#include "chat/display/ChatWindowParts.h"

#include "ui/controls/QuorvixRichEdit.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QFontDialog>
#include <QPalette>
#include <QToolButton>

namespace ChatWindowParts {

void TakeHostSkin(TQuorvixSkinForm& form, QString hostSkin)
{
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

void SetInputFont(TQuorvixRichEdit& input, const TFontRec& font)
{
    input.setFont(ToQFont(font));
    QPalette pal = input.palette();
    pal.setColor(QPalette::Text, FontQColor(font));
    input.setPalette(pal);
    input.setTextColor(FontQColor(font));
    input.setCurrentFont(ToQFont(font));
}

void AskInputFont(QWidget* owner, TQuorvixRichEdit& input, const TColor* color,
                  std::function<void(const TFontRec& font)> chosen)
{
    auto* dialog = new QFontDialog(input.font(), owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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
