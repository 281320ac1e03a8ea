#pragma once
// What the room window reads from peers and decides without widgets: the
// member and queue texts of a room record, the control texts of room chat,
// the countdown text and the settings the owner types. Peer texts are read
// defensively: a bad group or line is skipped, never half-applied.
#include <QString>
#include <QStringList>
#include <vector>

namespace RoomRules {

inline constexpr int SlotCount = 6;
inline constexpr int MostMembers = 6;
inline const QString RemoveRoom = QStringLiteral("[RemoveRoom]");
inline const QString RemoveUser = QStringLiteral("[RemoveUser]");

struct TMemberLine {
    QString Login;
    QString Name;
    int Port = 0;  // 0: no voice link
};
// Three lines per member; an incomplete last group, an empty login or a port
// that is not a number of 0..65535 drops that group.
std::vector<TMemberLine> ParseMembers(const QString& memberText);

struct TQueueLine {
    QString Login;
    int Seconds = 0;
    int Slot = 0;  // 0: waiting (also for a slot outside 1..6)
};
// "login,seconds,slot" per line; lines with another number of parts, an
// empty login or non-numbers are skipped.
std::vector<TQueueLine> ParseQueue(const QString& queueText);

// A slot number as the window uses it: 1..6, anything else is no slot (0).
int ValidSlot(int slot);

// "hh:mm:ss" of the seconds left, the hours wrapping at 24.
QString CountdownText(int seconds);

// Removes the login's line from a "\n"-separated text (exact match).
QString RemoveLine(const QString& text, const QString& login);

enum class EControl { None, RemoveRoom, RemoveUser };
struct TControl {
    EControl Kind = EControl::None;
    QString Login;  // the member to remove
};
// A received room message as a control text: honoured only for the window's
// room, "[RemoveRoom]" only from the owner (the room code), "[RemoveUser],x"
// only from the owner or a manager. Anything else is text to show.
TControl ClassifyReceived(const QString& text, const QString& sender, const QString& messageRoom,
                          const QString& windowRoom, const QStringList& managers);
// The first part of a text before "," and the second, when there is one.
QStringList ControlParts(const QString& text);

// A number typed into the settings dialog: empty is 0 ("unchanged"); false
// for anything but a decimal number of 0..65535.
bool ParseSettingNumber(const QString& text, int* value);

}  // namespace RoomRules
