/*
 * Inserts faces into the document as image objects whose format carries the caller's face index
 * plus one, and lists them back with their character positions. Each picture is registered as a
 * document resource under a name built from its file name. Animated files get a QMovie, owned by
 * the editor, that re-registers each frame and forces a relayout.
 */
#include "ui/controls/QuorvixRichEdit.h"

#include <QImageReader>
#include <QMovie>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <stdexcept>

namespace {

// The user value stored with each object: face index + 1, 0 meaning none.
constexpr int kFaceProperty = QTextFormat::UserProperty + 1;

}  // namespace

TQuorvixRichEdit::TQuorvixRichEdit(QWidget* parent) : QTextEdit(parent) {}

// Positions are document character positions. An image without the property reads 0 and is
// reported as -1.
TIndexes TQuorvixRichEdit::GetFaces() const
{
    TIndexes faces;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            // An image fragment may hold several adjacent images of one format.
            for (int i = 0; i < frag.length(); ++i)
                faces.push_back({frag.charFormat().intProperty(kFaceProperty) - 1, frag.position() + i});
        }
    }
    return faces;
}

void TQuorvixRichEdit::InsertFace(const QString& fileName, int faceIndex)
{
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("无法读取图片文件 %1：%2").arg(fileName, reader.errorString()).toStdString());
    const QUrl name(QStringLiteral("qxface:%1").arg(fileName));
    document()->addResource(QTextDocument::ImageResource, name, image);
    // Only files with more than one frame get a movie; the first frame is already registered
    // above.
    if (reader.supportsAnimation() && reader.imageCount() > 1) {
        // Animated faces: each new frame replaces the resource and re-lays out.
        auto* movie = new QMovie(fileName, QByteArray(), this);
        connect(movie, &QMovie::frameChanged, this, [this, movie, name] {
            document()->addResource(QTextDocument::ImageResource, name, movie->currentImage());
            // Marking the whole document dirty makes it lay out and repaint with the new frame.
            document()->markContentsDirty(0, document()->characterCount());
        });
        movie->start();
    }
    QTextImageFormat fmt;
    fmt.setName(name.toString());
    // Storing the index plus one lets an absent property, which reads 0, stand for no face.
    fmt.setProperty(kFaceProperty, faceIndex + 1);
    fmt.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    // insertImage replaces any selection, and setting the cursor back leaves the caret after the
    // image.
    QTextCursor cursor = textCursor();
    cursor.insertImage(fmt);
    setTextCursor(cursor);
    ensureCursorVisible();
}
