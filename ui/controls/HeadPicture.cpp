#include "ui/controls/HeadPicture.h"

#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QPixmap>

namespace {

// Scales the picture size into size, keeping the aspect ratio: 64x48 into 32x32 gives 32x24. An
// invalid size or an empty picture leaves it unchanged.
QSize Fitted(QSize picture, const QSize& size)
{
    if (size.isValid() && !picture.isEmpty())
        picture.scale(size, Qt::KeepAspectRatio);
    return picture;
}

}  // namespace

bool ShowHeadPicture(QLabel* label, const QString& fileName, bool gif, bool animate, const QSize& size)
{
    // The label drops its movie before the old movies are deleted, so it never points at a deleted
    // one.
    label->setMovie(nullptr);
    // Only the movies this routine gave the label: they are its direct children.
    for (QMovie* old : label->findChildren<QMovie*>(Qt::FindDirectChildrenOnly))
        delete old;
    label->clear();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    if (gif) {
        // The cached file's name may carry another extension: read it as GIF.
        auto* movie = new QMovie(fileName, "gif", label);
        // Jumping to frame 0 loads the first frame, whose size is the base for fitting.
        if (movie->isValid() && movie->jumpToFrame(0)) {
            const QSize fitted = Fitted(movie->currentImage().size(), size);
            if (animate) {
                movie->setScaledSize(fitted);
                label->setMovie(movie);
                movie->start();
                return true;
            }
            // A still GIF shows only its first frame, so the movie is no longer needed.
            const QPixmap still = movie->currentPixmap().scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            delete movie;
            label->setPixmap(still);
            return true;
        }
        // A GIF that does not decode as a movie falls through and is tried as a plain picture.
        delete movie;
    }
    const QPixmap picture(fileName);
    if (picture.isNull())
        return false;
    label->setPixmap(size.isValid() ? picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation) : picture);
    return true;
}
