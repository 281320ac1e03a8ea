#pragma once
// What a start hands to the browser window: the first argument decides the
// copy-data code; the text is the argument unchanged (a relative file is made
// absolute by the process that got it, as only it knows its folder).
#include <QString>
#include <QStringList>

struct TCommandLineMessage {
    bool Send = false;
    int Code = 0;
    QString Text;
};

// arguments: the program's arguments without the program name.
TCommandLineMessage CommandLineMessage(const QStringList& arguments, bool ownWindow);
