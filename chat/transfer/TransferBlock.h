#pragma once
// The HTML of a file transfer in the chat display: the request block with its
// size, progress bar and links, the scripts that change its state, and the
// notices. Every name from a peer and every path is escaped here; paths go
// into attributes as percent-encoded file addresses.
#include <QString>
#include <cstdint>
#include <optional>

namespace TransferBlock {

struct TIds {
    explicit TIds(const QString& key);
    QString Key, ImageId, PercentId, ActionId, CompletedId, UndoneId;
};

// The links of the action span.
QString IncomingFileLinks(const QString& key);
QString OutgoingFileLinks(const QString& key);
QString UploadLinks(const QString& key);
QString DownloadLinks(const QString& key);
// "中断" with the stop command of the mission kind ("TFStop" or "LFStop").
QString StopLink(const QString& command, const QString& key);

struct TBlock {
    QString ProgramFolder;  // with a trailing slash
    QString Key;
    bool Incoming = false;
    QString PeerName;       // plain text
    QString IconFile;       // empty or missing: no icon
    QString FileName;       // plain text, shown without its folder
    int64_t Size = 0;
    QString ActionLinks;    // one of the link sets above
};
QString RequestBlockHtml(const TBlock& block);

enum class Bar { Unchanged, Full, Grey };
// A script that changes the block: the picture of ImageId (a file name in the
// Images folder, empty: unchanged), the bar, the inner HTML of the percent
// and action spans (unset: unchanged).
QString StateScript(const TIds& ids, const QString& programFolder, const QString& image, Bar bar,
                    const std::optional<QString>& percentHtml, const std::optional<QString>& actionHtml);
// The script that moves the bar and writes the progress line.
QString ProgressScript(const TIds& ids, int64_t done, int64_t size, int64_t bytesPerSecond);
// A script that points every placeholder with one of the ids at a file.
QString ReplacePictureScript(const QString& elementId, const QString& file);

// The action span of a finished receive: "文件接收完毕" and the folder link.
QString ReceivedAction(const QString& file);
QString SentAction();
// Notices appended after a state change; names and files are plain text.
QString ReceivedNotice(const QString& programFolder, const QString& peerName, const QString& file);
QString OfflineReceivedNotice(const QString& programFolder, const QString& file);
QString SentNotice(const QString& programFolder, const QString& file);
QString OfflineSentNotice(const QString& programFolder, const QString& file);
// " 中断传输文件：", " 拒绝接收文件：", " 取消了发送文件：" and the failure.
QString PeerNotice(const QString& programFolder, const QString& peerName, const QString& what, const QString& file);
QString FailedNotice(const QString& programFolder, const QString& file);
QString RedFont(const QString& text);

}  // namespace TransferBlock
