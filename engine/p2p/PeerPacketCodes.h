#pragma once
// Command bytes of what travels between two messengers: over their direct
// links, to the server's UDP port, and through the server's relay. The codes
// that also appear on the server connection are the same numbers as QxCmd::.
#include <cstdint>
#include <span>

namespace QxPeer {
inline constexpr uint8_t AddressQuery = 0x2F;     // UDP to the server: the single byte
inline constexpr uint8_t ObservedAddress = 0x30;  // UDP from the server: address and port it saw
inline constexpr uint8_t ConnectRequest = 0x31;   // relayed: addresses and listen ports
inline constexpr uint8_t TCPHandshake = 0x32;     // first frame on a new outgoing connection
inline constexpr uint8_t HandshakeReply = 0x33;   // the accepting side's answer
inline constexpr uint8_t UDPOffer = 0x34;         // relayed: local and public UDP endpoints
inline constexpr uint8_t UDPHello = 0x35;         // UDP datagram, no length field
inline constexpr uint8_t PunchRequest = 0x37;     // relayed
inline constexpr uint8_t UDPConfirm = 0x38;       // relayed: where the peer's hello arrived
inline constexpr uint8_t KeepAlive = 0x39;        // direct links only
inline constexpr uint8_t ChatMessage = 0x3A;
inline constexpr uint8_t ChatAck = 0x3B;
inline constexpr uint8_t FastStreamBlock = 0x41;
inline constexpr uint8_t FastStreamAck = 0x42;
inline constexpr uint8_t FaceRequest = 0x45;      // server connection only
inline constexpr uint8_t Inputting = 0x46;
inline constexpr uint8_t VoiceData = 0x4C;
inline constexpr uint8_t VideoFragment = 0x52;
inline constexpr uint8_t VideoAck = 0x53;
inline constexpr uint8_t ShakeWindow = 0xA0;
inline constexpr uint8_t Probe = 0xFD;            // direct links only

// Total length of the keep-alive frame (header and two box ids).
inline constexpr int KeepAliveLength = 11;
}  // namespace QxPeer
