#pragma once
// The 32 x 32 picture of a file's type shown in a transfer block, made once
// per extension and kept in the user's file-type pictures folder.
#include <QImage>
#include <QString>

namespace FileTypeIcon {

constexpr int Size = 32;

// The kept picture of the file's type: folder + extension + ".ICO", made
// first when missing (from the desktop's icon theme, else drawn). Empty when
// the name has no usable extension or the picture cannot be written.
QString IconFile(const QString& folder, const QString& fileName);

// The extension as it names the kept picture: letters and digits only, lower
// case, at most 16 of them; empty otherwise.
QString ExtensionKey(const QString& fileName);

// The drawn picture: a page with a folded corner, its colour taken from the
// extension, and the extension written on it.
QImage Draw(const QString& extension);

}  // namespace FileTypeIcon
