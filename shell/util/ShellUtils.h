#pragma once
// Plain routines the messenger uses from many places: pinyin initials for the
// contact filter, folder and file sizes, sounds, silent deletes, bringing a
// window to the front and the dialogs' tree pictures.
#include "ui/controls/ForegroundWindow.h"
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Capital initials of the level-1 hanzi of GB2312 in text, walking it
// character by character: ASCII and other characters give no letter and do
// not disturb the characters after them.
QString GetPinyinInitials(const QString& text);
// The letter of one CP936 double-byte code (first byte * 256 + second), or 0.
char PinyinInitialOfCode(int code);

// Bytes of every file below folder, subfolders included; links are not
// followed (a link counts nothing). 0 for a folder that cannot be read.
qint64 GetFolderSize(const QString& folder);

// Size of a file in bytes; throws std::runtime_error when it cannot be read.
qint64 FileSizeByName(const QString& fileName);

// Plays a wave file without waiting; a missing file or sound device is ignored.
void PlaySoundAsync(const QString& fileName);
// When set, PlaySoundAsync hands the file name here instead of playing it
// (tests listen to the sounds a window asks for).
std::function<void(const QString& fileName)>& PlaySoundHook();

// Deletes the entries of folder that match mask (e.g. "*.bmp"), silently.
// Links are removed, never followed.
void DeleteFilesSilently(const QString& folder, const QString& mask);



// The frames of a picture strip: square frames of the strip's height side by
// side, the key colour (the top-left pixel) made transparent. Empty when the
// file cannot be read.
QList<QImage> LoadImageStrip(const QString& fileName);
