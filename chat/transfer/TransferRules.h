#pragma once
// What the chat window decides about files and pictures, without widgets:
// the texts of a transfer block, the link commands of the display, and which
// offers and uploads are refused.
#include <QString>
#include <cstdint>

namespace TransferRules {

// "1024 KB", "1.0 MB", "1024 字节": the size in a request block.
QString SizeText(int64_t size);
// "1000 字节/秒", "1.0 KB/秒", "1.0 MB/秒".
QString SpeedText(int64_t bytesPerSecond);
// A count of bytes in the progress line: "500 字节" up to 1000, else "9765 KB".
QString AmountText(int64_t bytes);
// "已传输 {done}，剩余 {left}，速度 {speed}"; done is clamped to 0..size.
QString ProgressText(int64_t done, int64_t size, int64_t bytesPerSecond);
// done × 100 div size, clamped to 0..100 (0 for an empty file).
int ProgressPercent(int64_t done, int64_t size);

// Receive-safety levels of the settings.
enum SafeLevel { High = 0, Middle = 1, Low = 2 };
// Files that run when opened: executables of the old platform, desktop
// launchers, scripts, self-running archives, Java archives, and any file with
// an execute bit.
bool IsRunnable(const QString& path);
// An incoming file offer that is declined without asking the user.
bool DeclinedAtOnce(int safeLevel, const QString& fileName);
// Offline uploads the server does not take (.exe, .bat, .cmd).
bool RefusedForUpload(const QString& fileName);

// A picture code: exactly 32 hexadecimal digits.
bool IsPictureCode(const QString& code);
// Picture files the chat takes from a peer: .bmp, .jpg, .jpeg, .gif.
bool IsPictureFileName(const QString& fileName);
// The largest picture taken from a peer.
constexpr int64_t MaxPictureSize = 4 * 1024 * 1024;

// One navigation of the display as a command.
enum class Command {
    None, FaceMenu, PopMenu, TFSendLeaveFile, TFCancel, TFSaveAs, TFAccept, TFDecline, TFStop,
    OpenFile, ShowInFolder, LFCancel, LFSaveAs, LFAccept, LFDecline, LFRefused, LFStop
};
struct TLinkCommand {
    Command Kind = Command::None;
    QString Id;    // the text after the first "_" (a key, a code or a path)
    QString Text;  // the normalised command text
};
// The text after the first "_"; the whole text when it has none.
QString ExtractLinkId(const QString& text);
// The command of a navigation target: the display's base address, every
// "about:blank" and "about:" (ignoring case) removed, compared with the
// commands by their start ignoring case ("PopMenu" only as a whole). The
// path of "File://" and "Path://" is percent-decoded.
TLinkCommand ParseLinkCommand(const QString& url, const QString& baseUrl);
// The link target that names a local file for "File://" or "Path://": a
// target relative to the document, the path percent-encoded.
QString PathLink(const QString& command, const QString& path);

}  // namespace TransferRules
