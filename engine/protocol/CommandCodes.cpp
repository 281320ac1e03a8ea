/*
 * Describes the protocol's command codes and looks them up by code and direction. kTable holds one
 * row per code and direction, with a direction and a readable description. On first use a lazily
 * built TLookup turns it into two 256-entry arrays, one for each direction. FindCommand and
 * IsKnownCommand answer in constant time from those arrays, and CommandTable hands out the rows in
 * table order.
 */
#include "CommandCodes.h"

#include <array>

namespace {

// A code may have two rows when its meaning differs by direction. For example, 0x0F Up is the own
// add-friend request, and 0x0F Down is a request from another user. Rows marked Both stand for
// either direction.
constexpr TCommandInfo kTable[] = {
    {0x01, TCommandDirection::Down, "Server hello (server key, mode)"},
    {0x02, TCommandDirection::Up, "Login request"},
    {0x03, TCommandDirection::Down, "Login result"},
    {0x04, TCommandDirection::Up, "Friend-list request"},
    {0x05, TCommandDirection::Down, "Friend list"},
    {0x06, TCommandDirection::Up, "User-information request"},
    {0x07, TCommandDirection::Down, "User information"},
    {0x08, TCommandDirection::Down, "Contact state change"},
    {0x09, TCommandDirection::Up, "Own state change"},
    {0x0A, TCommandDirection::Down, "Dropped by the server"},
    {0x0C, TCommandDirection::Down, "Registration result"},
    {0x0D, TCommandDirection::Up, "User search"},
    {0x0E, TCommandDirection::Down, "User search result"},
    {0x0F, TCommandDirection::Up, "Add-friend request"},
    {0x0F, TCommandDirection::Down, "Add-friend request from another user"},
    {0x10, TCommandDirection::Both, "Add-friend response"},
    {0x11, TCommandDirection::Both, "Head-image offer"},
    {0x12, TCommandDirection::Both, "Head-image answer"},
    {0x13, TCommandDirection::Both, "Relayed chunk"},
    {0x14, TCommandDirection::Both, "Relayed chunk acknowledgement"},
    {0x15, TCommandDirection::Up, "Registration data"},
    {0x16, TCommandDirection::Down, "Head image of a contact changed"},
    {0x17, TCommandDirection::Up, "Own display name and watchword"},
    {0x18, TCommandDirection::Down, "Display name and watchword of a contact"},
    {0x19, TCommandDirection::Up, "Change password"},
    {0x1A, TCommandDirection::Down, "Change-password result"},
    {0x1B, TCommandDirection::Up, "Own head image cleared"},
    {0x1C, TCommandDirection::Up, "Own capability flags (camera, microphone)"},
    {0x1D, TCommandDirection::Down, "Capability flags of a contact"},
    {0x1E, TCommandDirection::Up, "Heartbeat"},
    {0x1E, TCommandDirection::Down, "Heartbeat reply"},
    {0x1F, TCommandDirection::Up, "Delete friend"},
    {0x1F, TCommandDirection::Down, "Contact removed"},
    {0x20, TCommandDirection::Up, "Blacklist request"},
    {0x21, TCommandDirection::Down, "Blacklist"},
    {0x22, TCommandDirection::Up, "Add to blacklist"},
    {0x22, TCommandDirection::Down, "Added to blacklist"},
    {0x23, TCommandDirection::Up, "Remove from blacklist"},
    {0x23, TCommandDirection::Down, "Removed from blacklist"},
    {0x24, TCommandDirection::Both, "File offer (relayed)"},
    {0x25, TCommandDirection::Both, "File acceptance (relayed)"},
    {0x26, TCommandDirection::Up, "File download request"},
    {0x27, TCommandDirection::Up, "Web-tab request"},
    {0x28, TCommandDirection::Down, "Web tabs"},
    {0x29, TCommandDirection::Up, "Extended-information request"},
    {0x2A, TCommandDirection::Down, "Extended information of a user"},
    {0x2B, TCommandDirection::Up, "Own extended information"},
    {0x2C, TCommandDirection::Down, "Extended-information version of a user"},
    {0x2E, TCommandDirection::Up, "Server UDP-port request"},
    {0x2E, TCommandDirection::Down, "Server UDP port"},
    {0x31, TCommandDirection::Both, "Peer-link negotiation"},
    {0x34, TCommandDirection::Both, "Peer-link negotiation"},
    {0x37, TCommandDirection::Both, "Peer-link negotiation"},
    {0x38, TCommandDirection::Both, "Peer-link negotiation"},
    {0x39, TCommandDirection::Up, "Peer keep-alive (direct peer links only)"},
    {0x3A, TCommandDirection::Both, "Chat message"},
    {0x3B, TCommandDirection::Both, "Chat-message acknowledgement"},
    {0x3C, TCommandDirection::Up, "Session key"},
    {0x3D, TCommandDirection::Both, "Peer-to-peer file offer"},
    {0x3E, TCommandDirection::Both, "Peer-to-peer file answer"},
    {0x3F, TCommandDirection::Both, "Peer-to-peer file cancel"},
    {0x40, TCommandDirection::Both, "Peer-to-peer file stop"},
    {0x41, TCommandDirection::Both, "Fast-stream block"},
    {0x42, TCommandDirection::Both, "Fast-stream acknowledgement"},
    {0x43, TCommandDirection::Both, "Fast-stream offer"},
    {0x44, TCommandDirection::Both, "Fast-stream end"},
    {0x45, TCommandDirection::Both, "Face request"},
    {0x46, TCommandDirection::Both, "Typing notice"},
    {0x47, TCommandDirection::Both, "Voice request"},
    {0x48, TCommandDirection::Both, "Voice response"},
    {0x49, TCommandDirection::Both, "Voice request cancelled"},
    {0x4A, TCommandDirection::Both, "Voice stopped"},
    {0x4B, TCommandDirection::Both, "Voice connected"},
    {0x4C, TCommandDirection::Both, "Voice data"},
    {0x4D, TCommandDirection::Both, "Video request"},
    {0x4E, TCommandDirection::Both, "Video response"},
    {0x4F, TCommandDirection::Both, "Video request cancelled"},
    {0x50, TCommandDirection::Both, "Video stopped"},
    {0x51, TCommandDirection::Both, "Video connected"},
    {0x52, TCommandDirection::Both, "Video fragment"},
    {0x53, TCommandDirection::Both, "Video fragment acknowledgement"},
    {0x60, TCommandDirection::Up, "Offline-file upload-server request"},
    {0x61, TCommandDirection::Down, "Offline-file upload server"},
    {0x65, TCommandDirection::Up, "Send-file request"},
    {0x66, TCommandDirection::Down, "Send-file request reply"},
    {0x70, TCommandDirection::Up, "Department-list request"},
    {0x71, TCommandDirection::Down, "Department list"},
    {0x72, TCommandDirection::Up, "Create team"},
    {0x73, TCommandDirection::Down, "Create-team result"},
    {0x74, TCommandDirection::Up, "Team-list request"},
    {0x75, TCommandDirection::Down, "Team list"},
    {0x76, TCommandDirection::Up, "Team-information request"},
    {0x77, TCommandDirection::Down, "Team information"},
    {0x78, TCommandDirection::Both, "Team disbanded"},
    {0x79, TCommandDirection::Both, "Team quit"},
    {0x7A, TCommandDirection::Both, "Team settings"},
    {0x7B, TCommandDirection::Both, "Team member list"},
    {0x7C, TCommandDirection::Both, "Team manager list"},
    {0x7D, TCommandDirection::Up, "Team search"},
    {0x7E, TCommandDirection::Down, "Team search result"},
    {0x7F, TCommandDirection::Both, "Join-team request"},
    {0x80, TCommandDirection::Both, "Join-team response"},
    {0x81, TCommandDirection::Down, "Team member joined"},
    {0x82, TCommandDirection::Both, "Team message"},
    {0x83, TCommandDirection::Down, "Team-face upload request"},
    {0x84, TCommandDirection::Both, "Team-face offer"},
    {0x85, TCommandDirection::Both, "Team-face acceptance"},
    {0x86, TCommandDirection::Up, "Team-face request"},
    {0x87, TCommandDirection::Down, "Team face available"},
    {0x88, TCommandDirection::Down, "Team-creation permission"},
    {0x90, TCommandDirection::Up, "Session-start request"},
    {0x91, TCommandDirection::Down, "System message"},
    {0x92, TCommandDirection::Down, "Advertisement"},
    {0x94, TCommandDirection::Both, "Remark of a contact"},
    {0x95, TCommandDirection::Up, "Registration start"},
    {0x96, TCommandDirection::Up, "Offline-file download request"},
    {0x96, TCommandDirection::Down, "Registration code image"},
    {0x97, TCommandDirection::Both, "Offline-file offer"},
    {0x98, TCommandDirection::Both, "Offline-file acceptance"},
    {0x99, TCommandDirection::Up, "Offline-files request"},
    {0xA0, TCommandDirection::Both, "Shake window"},
    {0xA1, TCommandDirection::Down, "Group list"},
    {0xB0, TCommandDirection::Down, "Enter-room result"},
    {0xB1, TCommandDirection::Down, "Member entered the room"},
    {0xB2, TCommandDirection::Down, "Member left the room"},
    {0xB3, TCommandDirection::Down, "Room information"},
    {0xB4, TCommandDirection::Down, "Room message"},
    {0xB5, TCommandDirection::Down, "Microphone-queue turn"},
    {0xB6, TCommandDirection::Down, "Room transfer permission"},
    {0xB8, TCommandDirection::Down, "Room error code"},
    {0xB9, TCommandDirection::Down, "Microphone-queue drop"},
    {0xC1, TCommandDirection::Down, "Add-friend done"},
    {0xC2, TCommandDirection::Down, "Delete-friend done"},
    {0xC3, TCommandDirection::Down, "Move-friend done"},
    {0xC4, TCommandDirection::Down, "Add-group done"},
    {0xC5, TCommandDirection::Down, "Delete-group done"},
    {0xC6, TCommandDirection::Down, "Rename-group done"},
    {0xC7, TCommandDirection::Down, "Offline-file notice"},
    {0xC8, TCommandDirection::Up, "Offline-file finished"},
    {0xC9, TCommandDirection::Up, "Follow-list request (first of two)"},
    {0xCA, TCommandDirection::Up, "Follow-list request (second of two)"},
    {0xCB, TCommandDirection::Up, "Follow a user's comments"},
    {0xCC, TCommandDirection::Up, "Stop following a user's comments"},
    {0xCD, TCommandDirection::Down, "Follower list"},
    {0xCE, TCommandDirection::Down, "Followed list"},
    {0xD0, TCommandDirection::Up, "Enter room"},
    {0xD1, TCommandDirection::Up, "Leave room"},
    {0xD2, TCommandDirection::Up, "Room message"},
    {0xD3, TCommandDirection::Up, "Join microphone queue"},
    {0xD4, TCommandDirection::Up, "Microphone-queue check"},
    {0xD8, TCommandDirection::Up, "Give microphone back"},
    {0xD9, TCommandDirection::Up, "Room settings"},
    {0xE0, TCommandDirection::Both, "Room invitation"},
    {0xE1, TCommandDirection::Up, "Move friend to another group"},
    {0xE2, TCommandDirection::Up, "Add group"},
    {0xE3, TCommandDirection::Up, "Delete group"},
    {0xE4, TCommandDirection::Up, "Rename group"},
    {0xE5, TCommandDirection::Both, "Room invitation refused"},
    {0xE6, TCommandDirection::Down, "Follow result"},
    {0xE7, TCommandDirection::Down, "Stop-follow result"},
    {0xE8, TCommandDirection::Up, "Team name-card change"},
    {0xE9, TCommandDirection::Down, "Team name-card change result"},
    {0xFD, TCommandDirection::Up, "Probe (direct peer links only)"},
    {0xFE, TCommandDirection::Down, "Custom message"},
    {0xFF, TCommandDirection::Down, "Database procedure result"},
};

// Per direction, the index of each code's row plus one (0: unknown), built once.
struct TLookup {
    // Each entry holds a row's index plus one, stored in a byte, so the table can index at most
    // 255 rows before the values wrap.
    std::array<uint8_t, 256> Up{};
    std::array<uint8_t, 256> Down{};
    TLookup()
    {
        // A row goes into each array whose direction bit its Direction shares. A later row for the
        // same code and direction would replace an earlier one, because the arrays keep the last
        // index written.
        for (size_t i = 0; i < std::size(kTable); ++i) {
            const TCommandInfo& info = kTable[i];
            if (uint8_t(info.Direction) & uint8_t(TCommandDirection::Up))
                Up[info.Code] = uint8_t(i + 1);
            if (uint8_t(info.Direction) & uint8_t(TCommandDirection::Down))
                Down[info.Code] = uint8_t(i + 1);
        }
    }
};

// A function-local static, built once on the first call; C++ makes that first construction
// thread-safe.
const TLookup& Lookup()
{
    static const TLookup lookup;
    return lookup;
}

}  // namespace

// The span covers every row in table order, so a code with separate Up and Down rows appears
// twice.
std::span<const TCommandInfo> CommandTable() { return kTable; }

// Only Up or Down selects an array. Passing Both or any other value finds nothing and returns
// null. For example, 0x39 looked up Down returns null, since that code has only an Up row; 0x1E
// Down returns the heartbeat reply row.
const TCommandInfo* FindCommand(uint8_t code, TCommandDirection travelling)
{
    const TLookup& l = Lookup();
    uint8_t index = 0;
    if (travelling == TCommandDirection::Up)
        index = l.Up[code];
    else if (travelling == TCommandDirection::Down)
        index = l.Down[code];
    // Index 0 means the code has no row for that direction. Any other value is one past the row's
    // position in kTable.
    return index ? &kTable[index - 1] : nullptr;
}

// Follows FindCommand, so a code known only in the other direction counts as unknown.
bool IsKnownCommand(uint8_t code, TCommandDirection travelling) { return FindCommand(code, travelling) != nullptr; }
