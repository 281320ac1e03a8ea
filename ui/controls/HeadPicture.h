#pragma once
// Head pictures in labels: an animated GIF moves only when the user wants it,
// otherwise its first frame stands still, so a toggle can switch one label
// between the two at any time.
#include <QSize>
#include <QString>

class QLabel;

// Shows the picture file in the label, scaled into size (kept as it is when
// size is empty). A GIF (gif set) is played when animate is set. Any movie the
// label showed before is dropped. False when the file gives no picture; the
// label is then left empty for the caller's default picture.
bool ShowHeadPicture(QLabel* label, const QString& fileName, bool gif, bool animate, const QSize& size = QSize());
