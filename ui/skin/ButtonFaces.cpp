/*
 * Reads the skin's button pictures, five states by three slices, caches them per folder and gives
 * buttons tinted copies. GiveSkinFaces takes the cached set for PicturesFolder, tints each copy
 * and sets it on the button. GiveSkinFacesToButtons does the same for the buttons a window owns
 * directly.
 */
#include "ui/skin/ButtonFaces.h"

#include "ui/controls/QuorvixButton.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <array>

namespace {

using TFaces = std::array<std::array<QImage, 3>, 5>;

const char* const kStates[] = {"Normal", "Hover", "Down", "Disabled", "Focused"};
const char* const kSlices[] = {"Left", "Middle", "Right"};

// Read once per folder: a chat window or dialog opens without reading files
// for each of its buttons. Null when a picture is missing (asked again next time).
const TFaces* FacesIn(const QString& folder)
{
    // Keyed by folder path and never emptied, so pictures changed on disk after the first read are
    // not seen.
    static QHash<QString, TFaces> read;
    auto it = read.find(folder);
    if (it != read.end())
        return &*it;
    TFaces faces;
    for (int state = 0; state < 5; ++state)
        for (int slice = 0; slice < 3; ++slice) {
            const QImage picture(QDir(folder).filePath(ButtonFaces::SlicePictureName("Button", slice, state)));
            // A missing picture caches nothing, so the next call reads the folder again.
            if (picture.isNull())
                return nullptr;
            faces[size_t(state)][size_t(slice)] = picture.convertToFormat(QImage::Format_RGB888);
        }
    return &*read.insert(folder, faces);
}

}  // namespace

namespace ButtonFaces {

QString SlicePictureName(const char* control, int slice, int state)
{
    return QStringLiteral("%1%2%3.bmp")
        .arg(QLatin1String(control), QLatin1String(kSlices[slice]), QLatin1String(kStates[state]));
}

QString PicturesFolder()
{
    return QFileInfo(QDir(TQuorvixSkinForm::SkinsFolder()).filePath(QStringLiteral("../Images"))).absoluteFilePath();
}

bool GiveSkinFaces(TQuorvixButton& button, TColor color)
{
    const TFaces* read = FacesIn(PicturesFolder());
    if (!read)
        return false;
    const TFaces& faces = *read;
    for (int state = 0; state < 5; ++state)
        for (int slice = 0; slice < 3; ++slice) {
            // A copy: tinting detaches it, so the cached picture stays as the skin draws it.
            QImage picture = faces[size_t(state)][size_t(slice)];
            if (color != clNone)
                ColorizeBitmap(picture, color);
            button.SetPicture(TQuorvixButton::TButtonState(state), TQuorvixButton::TSlice(slice), picture);
        }
    return true;
}

void GiveSkinFacesToButtons(QWidget& window, TColor color, bool facelessOnly)
{
    for (TQuorvixButton* button : window.findChildren<TQuorvixButton*>()) {
        // Buttons whose window() is another top-level window, such as a dialog inside this one,
        // are skipped.
        if (button->window() != &window || (facelessOnly && button->HasFaces()))
            continue;
        GiveSkinFaces(*button, color);
    }
}

}  // namespace ButtonFaces
