/*
 * Builds the HTML and script text for transfer blocks in the chat display; nothing here touches
 * the display itself. RequestBlockHtml lays out a block whose image, percent span, two-cell
 * progress bar and action span carry ids from TIds. StateScript, ProgressScript and the notice
 * builders later address those ids through the same key. Action spans hold links such as
 * "TFAccept_<key>", which TransferRules::ParseLinkCommand splits back into a command and the text
 * after the first underscore. Peer texts and paths go through Html, script values through Js, and
 * path links through TransferRules::PathLink.
 */
#include "chat/transfer/TransferBlock.h"

#include "chat/display/ChatHtml.h"
#include "chat/transfer/TransferRules.h"
#include "engine/util/GeneralHelpers.h"
#include "ui/web/BrowserHelpers.h"

#include <QFileInfo>
#include <QUrl>

namespace TransferBlock {

namespace {

// Turns plain text into display HTML. Every name and file shown in a block or notice passes
// through here.
QString Html(const QString& text) { return TextToHTMLWithLinks(text, false); }

QString ImageUrl(const QString& programFolder, const QString& name)
{
    return ChatHtml::FileUrl(programFolder + QStringLiteral("Images/") + name);
}

QString Js(const QString& text) { return BrowserScriptString(text); }

QString FolderLink(const QString& file, const QString& text, const QString& title = QString())
{
    QString a = QStringLiteral("<a href=\"") + ChatHtml::Attr(TransferRules::PathLink(QStringLiteral("Path://"), file)) +
                QStringLiteral("\" ");
    if (!title.isEmpty())
        a += QStringLiteral("title=\"") + title + QStringLiteral("\"");
    return a + QStringLiteral(">") + text + QStringLiteral("</a>");
}

QString Notice(const QString& color, const QString& programFolder, const QString& image, const QString& body)
{
    return QStringLiteral("<div style=\"color:%1\"><img src=\"%2\" align=\"absbottom\"> %3</div>")
        .arg(color, ImageUrl(programFolder, image), body);
}

QString FileOpenLink(const QString& file)
{
    return QStringLiteral("<a href=\"") + ChatHtml::Attr(TransferRules::PathLink(QStringLiteral("File://"), file)) +
           QStringLiteral("\" title=\"打开文件\">") + Html(file) + QStringLiteral("</a>&nbsp;&nbsp;") +
           FolderLink(file, QStringLiteral("[打开所在文件夹]"));
}

}  // namespace

// Every id embeds the key, which keeps several blocks in one display apart. For example, key "k1"
// gives "Image_k1", "Percent_k1" and "Actionk1"; the action id has no underscore.
TIds::TIds(const QString& key)
    : Key(key),
      ImageId(QStringLiteral("Image_") + key),
      PercentId(QStringLiteral("Percent_") + key),
      ActionId(QStringLiteral("Action") + key),
      CompletedId(QStringLiteral("Completed_") + key),
      UndoneId(QStringLiteral("Undone_") + key)
{
}

// Each href is the command name, an underscore and the key, so the key comes back as the parsed
// link's Id.
QString IncomingFileLinks(const QString& key)
{
    return QStringLiteral("<a href=\"TFAccept_%1\" title=\"接收并将此文件保存至默认目录\">接收</a>　"
                          "<a href=\"TFSaveAs_%1\" title=\"接收并将此文件保存至其它目录\">另存为...</a>　"
                          "<a href=\"TFDecline_%1\" title=\"拒绝接收此文件\">拒绝</a> ")
        .arg(key);
}

QString OutgoingFileLinks(const QString& key)
{
    return QStringLiteral("<a href=\"TFSendLeaveFile_%1\" title=\"发送此文件到服务器\">发送离线文件</a> "
                          "<a href=\"TFCancel_%1\" title=\"取消发送此文件\">取消</a> ")
        .arg(key);
}

QString UploadLinks(const QString& key)
{
    return QStringLiteral("<a href=\"LFCancel_%1\" title=\"取消发送此文件\">取消</a> ").arg(key);
}

QString DownloadLinks(const QString& key)
{
    // The offline set has four commands. "LFDecline" leaves the file for a later time, while
    // "LFRefused" refuses it, as their titles say.
    return QStringLiteral("<a href=\"LFAccept_%1\" title=\"接收并将此文件保存至默认目录\">接收</a>　"
                          "<a href=\"LFSaveAs_%1\" title=\"接收并将此文件保存至其它目录\">另存为...</a>　"
                          "<a href=\"LFDecline_%1\" title=\"下次接收此文件\">下次再接收</a> "
                          "<a href=\"LFRefused_%1\" title=\"拒绝接收此文件\">拒绝</a> ")
        .arg(key);
}

QString StopLink(const QString& command, const QString& key)
{
    return QStringLiteral("<a href=\"%1_%2\" title=\"中断传输文件\" >中断</a> ").arg(command, key);
}

QString RequestBlockHtml(const TBlock& b)
{
    const TIds ids(b.Key);
    QString h = QStringLiteral("<table width=\"100%\" style=\"font-size:9pt;border:0px; padding:2px; color:#000000; "
                               "margin-top:2px;margin-bottom:5px;\"><tr><td>");
    // The image carries ImageId so that StateScript can later swap File.gif for another picture.
    h += QStringLiteral("<img id=\"%1\" src=\"%2\" width=\"16\" height=\"16\" align=\"absbottom\"> ")
             .arg(ids.ImageId, ImageUrl(b.ProgramFolder, QStringLiteral("File.gif")));
    h += b.Incoming ? Html(b.PeerName) + QStringLiteral(" 要给您发送文件：")
                    : QStringLiteral(" 您要给 ") + Html(b.PeerName) + QStringLiteral(" 发送文件：");
    // The icon row appears only when the icon file exists at build time.
    if (!b.IconFile.isEmpty() && QFileInfo::exists(b.IconFile))
        h += QStringLiteral("<br><img src=\"%1\" width=\"32\" height=\"32\" align=\"absbottom\" hspace=\"20\" "
                            "vspace =\"3\"><br>")
                 .arg(ChatHtml::FileUrl(b.IconFile));
    h += Html(QFileInfo(b.FileName).fileName()) + QStringLiteral("(") + TransferRules::SizeText(b.Size) +
         QStringLiteral(")<br>");
    // Starts with a waiting message chosen by direction. ProgressScript and StateScript later
    // overwrite it through PercentId.
    h += QStringLiteral("<span id=\"%1\" style=\"position:relative;top:18px;left:5px;\">").arg(ids.PercentId);
    h += b.Incoming ? QStringLiteral("等待您的回应...</span>") : QStringLiteral("等待对方回应...</span>");
    // The bar is a 308-wide table with two cells. CompletedId starts at 0% and UndoneId at 100%,
    // and the scripts move the split between them.
    h += QStringLiteral("<table  width=\"308\" border=\"0\" cellpadding=\"0\" cellspacing=\"1\" bgcolor=\"#BABABA\" "
                        "style=\"margin-bottom:5px\">   <tr bgcolor=\"#FFFFFF\">     <td>       <table width=\"308\" "
                        "border=\"0\" cellpadding=\"0\" cellspacing=\"0\" height=\"18\">       <tr bgcolor=\"#FFFFFF\">"
                        "<td id=\"%1\" width=\"0%\" bgcolor=\"#5FFF3F\"></td><td id=\"%2\" width=\"100%\"></td>"
                        "      </tr>      </table>    </td>  </tr></table>")
             .arg(ids.CompletedId, ids.UndoneId);
    h += QStringLiteral("<span id=\"%1\">").arg(ids.ActionId) + b.ActionLinks;
    h += QStringLiteral("</span><hr width=\"68\" height=\"1\" noshade size=\"1px\" color=\"#ABABAB\" align=\"left\">"
                        "</td></tr></table>");
    return h;
}

QString StateScript(const TIds& ids, const QString& programFolder, const QString& image, Bar bar,
                    const std::optional<QString>& percentHtml, const std::optional<QString>& actionHtml)
{
    // g looks up an element, and every step tests it first, so a script run after the block has
    // left the document changes nothing.
    QString s = QStringLiteral("(function(){function g(i){return document.getElementById(i);}var e;");
    // The picture is given as a percent-encoded file address of Images/<image> under the program
    // folder, passed through Js like every other value.
    if (!image.isEmpty())
        s += QStringLiteral("e=g(%1);if(e)e.src=%2;")
                 .arg(Js(ids.ImageId), Js(QUrl::fromLocalFile(programFolder + QStringLiteral("Images/") + image).toString(
                                           QUrl::FullyEncoded)));
    // Full sets both width forms, the style and the attribute, to 100% and 0%. Grey only recolours
    // the completed cell and leaves its width as it is.
    if (bar == Bar::Full)
        s += QStringLiteral("e=g(%1);if(e){e.style.width='100%';e.width='100%';}e=g(%2);if(e){e.style.width='0%';"
                            "e.width='0%';}")
                 .arg(Js(ids.CompletedId), Js(ids.UndoneId));
    else if (bar == Bar::Grey)
        s += QStringLiteral("e=g(%1);if(e)e.style.background='#BCBCBC';").arg(Js(ids.CompletedId));
    // An unset optional leaves the span alone, while an empty string clears it.
    if (percentHtml)
        s += QStringLiteral("e=g(%1);if(e)e.innerHTML=%2;").arg(Js(ids.PercentId), Js(*percentHtml));
    if (actionHtml)
        s += QStringLiteral("e=g(%1);if(e)e.innerHTML=%2;").arg(Js(ids.ActionId), Js(*actionHtml));
    return s + QStringLiteral("})();");
}

QString ProgressScript(const TIds& ids, int64_t done, int64_t size, int64_t bytesPerSecond)
{
    // For example, done 512 of 2048 gives 25, so the completed cell is set to 25% and the undone
    // one to 75%.
    const int percent = TransferRules::ProgressPercent(done, size);
    return QStringLiteral("(function(){var e=document.getElementById(%1);if(e)e.style.width='%2%';"
                          "e=document.getElementById(%3);if(e)e.width='%4%';"
                          "e=document.getElementById(%5);if(e)e.innerHTML=%6;})();")
        .arg(Js(ids.CompletedId))
        .arg(percent)
        .arg(Js(ids.UndoneId))
        .arg(100 - percent)
        .arg(Js(ids.PercentId), Js(TransferRules::ProgressText(done, size, bytesPerSecond)));
}

QString ReplacePictureScript(const QString& elementId, const QString& file)
{
    // getElementById reaches a single element, so Pictures gives each waiting placeholder its own
    // id and script.
    return QStringLiteral("(function(){var e=document.getElementById(%1);if(e)e.src=%2;})();")
        .arg(Js(elementId), Js(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)));
}

QString ReceivedAction(const QString& file)
{
    // Placed in the action span once a receive is done, with a link to the file's folder.
    return QStringLiteral("<font color=\"#000000\">文件接收完毕</font>　") + FolderLink(file, QStringLiteral("打开所在文件夹"));
}

QString SentAction() { return QStringLiteral("<font color=\"#000000\">文件发送完毕</font>"); }

QString ReceivedNotice(const QString& programFolder, const QString& peerName, const QString& file)
{
    return Notice(QStringLiteral("#585858"), programFolder, QStringLiteral("File.gif"),
                  QStringLiteral("您成功地从 ") + Html(peerName) + QStringLiteral(" 处接收了 ") + FileOpenLink(file));
}

QString OfflineReceivedNotice(const QString& programFolder, const QString& file)
{
    return Notice(QStringLiteral("#585858"), programFolder, QStringLiteral("File.gif"),
                  QStringLiteral("您成功地从服务器下载了离线文件 ") + FileOpenLink(file));
}

QString SentNotice(const QString& programFolder, const QString& file)
{
    return Notice(QStringLiteral("#585858"), programFolder, QStringLiteral("File.gif"),
                  QStringLiteral("文件 ") + Html(file) + QStringLiteral(" 发送完毕"));
}

QString OfflineSentNotice(const QString& programFolder, const QString& file)
{
    return Notice(QStringLiteral("#585858"), programFolder, QStringLiteral("File.gif"),
                  QStringLiteral("离线文件 ") + Html(file) + QStringLiteral(" 已经成功上传到服务器"));
}

// what is placed between the escaped peer name and the escaped file without escaping, so it must
// already be HTML.
QString PeerNotice(const QString& programFolder, const QString& peerName, const QString& what, const QString& file)
{
    return Notice(QStringLiteral("#990000"), programFolder, QStringLiteral("FileClose.gif"),
                  Html(peerName) + what + Html(file));
}

// Failure and peer notices share one colour and FileClose.gif; the success notices above share
// another colour with File.gif.
QString FailedNotice(const QString& programFolder, const QString& file)
{
    return Notice(QStringLiteral("#990000"), programFolder, QStringLiteral("FileClose.gif"),
                  QStringLiteral("文件：") + Html(file) + QStringLiteral(" 传输失败！"));
}

QString RedFont(const QString& text) { return QStringLiteral("<font color=\"#990000\">") + text + QStringLiteral("</font>"); }

}  // namespace TransferBlock
