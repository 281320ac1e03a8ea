#pragma once
// What the own presence looks like: the tray picture, the mark over the head
// picture, which state action carries the check, and the shortening of the
// name and signature lines to the room the window has.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The fixed away texts; "忙碌" is told apart from every other away text.
inline const QString BusyText = QStringLiteral("忙碌");
inline const QString LeaveText = QStringLiteral("离开");
// Shown on the signature line while the user has none.
inline const QString EmptyWatchwordCaption = QStringLiteral("编辑个性签名");

// Tray pictures: 0..3 the states in value order, 4 busy.
int TrayImageIndex(std::uint8_t state, const QString& statusText);

enum class TPresenceMark { None, Hidden, Leave, Busy };
TPresenceMark PresenceMark(std::uint8_t state, const QString& statusText);

// The state part of the name line: the status text while away, else the
// state's display name.
QString PresenceStateText(std::uint8_t state, const QString& statusText);

// Which of the state actions is checked, by name: "actOffline" without an own
// record; for an away state the first of the away actions (in the order of
// awayCaptions, each a pair of name and caption) whose caption begins with
// the status text, compared byte by byte in CP936, else "actOtherState".
QString CheckedStateAction(bool hasOwnRecord, std::uint8_t state, const QString& statusText,
                           const QList<QPair<QString, QString>>& awayCaptions);

// One shortening step: a trailing "..." goes, one more character goes, and
// "..." is appended again.
QString ShortenStep(const QString& text);

using TTextWidth = std::function<int(const QString&)>;

struct TShortenedLine {
    QString Line;
    QString Name;
    QString StateText;
    bool Shortened = false;
};
// "name [state]" shortened until it fits maxWidth: the name while it has 4 or
// more characters, then the state text; parts under 4 characters stay.
TShortenedLine ShortenNameLine(const QString& name, const QString& stateText, int maxWidth, const TTextWidth& width);
// The text shortened until it fits maxWidth or has fewer than 4 characters.
QString ShortenToWidth(const QString& text, int maxWidth, const TTextWidth& width, bool* shortened = nullptr);
