/*
 * Turns the input box's plain text and its face objects into the text that is sent, and measures
 * that text beforehand; each face resolves through TFaceLists by its FaceIndex, a system face to
 * its shortcut and any other to an [IMG:] code.
 */
#include "chat/display/InputText.h"

#include "platform/AnsiText.h"

namespace InputText {

namespace {

bool IsBlankOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

bool IsSystemFace(int index, const TFaceLists& lists)
{
    return index >= 0 && index < lists.SystemCount && index < int(lists.Faces.size());
}

}  // namespace

QString TrimmedMessage(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlankOrControl(text.at(b)))
        ++b;
    while (e > b && IsBlankOrControl(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

int MessageLength(const QString& plainText, const TIndexes& faces, const TFaceLists& lists)
{
    QString text = TrimmedMessage(plainText);
    // Each face object is one character of the plain text, so those characters are dropped and
    // each face adds its own length below: "hi" with one picture counts 2 + 38 = 40.
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    int length = AnsiLength(text);
    for (const TFaceInRichEdit& f : faces)
        length += IsSystemFace(f.FaceIndex, lists) ? AnsiLength(lists.Faces[std::size_t(f.FaceIndex)].ShortCut)
                                                   : PictureCodeLength;
    return length;
}

QString EncodeFaces(const QString& plainText, const TIndexes& faces, const TFaceLists& lists, bool* hasPicture)
{
    QString text = plainText;
    bool picture = false;
    // From the last face, so that the positions of the earlier ones stay right.
    for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
        const int index = it->FaceIndex;
        QString code;
        if (IsSystemFace(index, lists)) {
            code = lists.Faces[std::size_t(index)].ShortCut;
        } else {
            const TFace* face = nullptr;
            // Indexes from PictureIndexBase up address the picture list (10002 is Pictures[2]);
            // lower ones past the system faces are custom faces.
            if (index >= PictureIndexBase && index - PictureIndexBase < int(lists.Pictures.size()))
                face = &lists.Pictures[std::size_t(index - PictureIndexBase)];
            else if (index >= 0 && index < int(lists.Faces.size()))
                face = &lists.Faces[std::size_t(index)];
            picture = true;
            code = face ? QStringLiteral("[IMG:") + face->MD5Code + QLatin1Char(']') : QString();
        }
        // A face whose index matches no list gets an empty code, so its object character is simply
        // removed; positions outside the text are left alone.
        if (it->Position >= 0 && it->Position < text.size())
            text.replace(it->Position, 1, code);
    }
    if (hasPicture)
        *hasPicture = picture;
    return text;
}

}  // namespace InputText
