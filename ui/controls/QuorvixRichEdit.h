#pragma once
// The message input box: rich text that holds faces and pictures as image
// objects, each carrying the number the caller gave it, so the window can
// list them with their character positions before sending.
#include <QTextEdit>
#include <vector>

struct TFaceInRichEdit {
    int FaceIndex = -1;
    int Position = 0;
};
using TIndexes = std::vector<TFaceInRichEdit>;

class TQuorvixRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TQuorvixRichEdit(QWidget* parent = nullptr);

    // One entry per image object in text order; an image inserted by other
    // means has face index -1.
    TIndexes GetFaces() const;
    // Inserts the image file at the selection at its natural size (animated
    // pictures play). Throws std::runtime_error naming the file when it
    // cannot be read.
    void InsertFace(const QString& fileName, int faceIndex);
};
