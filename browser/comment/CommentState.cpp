/*
 * Moves one page's comment bar through the start and finish of a post or a vote, and decides
 * whether a comment, note or vote may start. A caller asks CommentRules first; when nothing is
 * refused it calls StartPosting or StartVote, then PostFinished or VoteFinished when the reply
 * comes. PostFinished reads the CommentKind that StartPosting set, so the two calls must pair on
 * the same state.
 */
#include "CommentState.h"

#include "platform/AnsiText.h"
#include "suite/links/GXUtils.h"

void TCommentBarState::StartPosting(bool note)
{
    // The kind is recorded so PostFinished can pick the matching message. Input stays disabled
    // until the post finishes.
    CommentKind = note ? 1 : 0;
    CommentStatus = note ? QStringLiteral("正在提交网络笔记……") : QStringLiteral("正在发表评论……");
    CommentInputEnabled = false;
    CommentStatusVisible = true;
    ClearCommentOnTouch = false;
}

void TCommentBarState::PostFinished(bool ok)
{
    // This depends on StartPosting having set CommentKind for this post.
    const bool note = CommentKind == 1;
    if (ok)
        CommentStatus = note ? QStringLiteral("网络笔记提交成功！") : QStringLiteral("评论发表成功！");
    else
        CommentStatus = note ? QStringLiteral("网络笔记提交失败，请检查网路设置！") : QStringLiteral("评论发表失败，请检查网路设置！");
    CommentInputEnabled = true;
    CommentStatusVisible = true;
    // The text stays after a failure so it can be posted again.
    ClearCommentOnTouch = ok;
}

void TCommentBarState::StartVote(bool up)
{
    // Up and down votes keep separate status, visibility and button flags, so one running vote
    // leaves the other button usable.
    if (up) {
        SupportStatus = QStringLiteral("正在顶……");
        SupportStatusVisible = true;
        SupportEnabled = false;
    } else {
        UnSupportStatus = QStringLiteral("正在踩……");
        UnSupportStatusVisible = true;
        UnSupportEnabled = false;
    }
}

void TCommentBarState::VoteFinished(bool up, bool ok)
{
    if (up) {
        SupportStatus = ok ? QStringLiteral("您已顶TA一次！") : QStringLiteral("您没顶成功，请检查网路设置！");
        // The button comes back whether or not the vote worked. Visibility is left as StartVote
        // set it.
        SupportEnabled = true;
    } else {
        UnSupportStatus = ok ? QStringLiteral("您已踩TA一脚！") : QStringLiteral("您没踩成功，请检查网路设置！");
        UnSupportEnabled = true;
    }
}

namespace CommentRules {

bool PageTakesComments(const QString& address)
{
    // The empty address and "about:blank" give false here; file URLs and the history page give
    // false as their helpers judge them.
    return !address.isEmpty() && address != QLatin1String("about:blank") && !IsFileUrl(address) &&
           !IsHistoryPageUrl(address);
}

TCommentRefusal CheckComment(bool loggedIn, const QString& address, const QString& text)
{
    // Checks run in order and the first failure wins. Braced returns fill TCommentRefusal in field
    // order: {text, true} sets Login, and {text, false, true} sets FocusBox.
    if (!loggedIn)
        return {QStringLiteral("登录之后才能发表评论！"), true};
    if (!PageTakesComments(address))
        return {QStringLiteral("此页面不能发表评论！")};
    if (text.isEmpty())
        return {QStringLiteral("不能发表空评论！"), false, true};
    // The limit counts CP936 bytes. 200 Chinese characters at two bytes each make 400 and pass;
    // 201 make 402 and are refused.
    if (AnsiLength(text) > 400)
        return {QStringLiteral("评论内容过长，请发表200字以内的评论！")};
    return {};
}

// Notes skip the page test and allow twice the bytes: 800, which the message gives as 400
// characters.
TCommentRefusal CheckNote(bool loggedIn, const QString& text)
{
    if (!loggedIn)
        return {QStringLiteral("您需要登录之后才能做网络笔记！"), true};
    if (text.isEmpty())
        return {QStringLiteral("网络笔记不能为空！"), false, true};
    if (AnsiLength(text) > 800)
        return {QStringLiteral("网络笔记过长，请提交400字以内的笔记！")};
    return {};
}

TCommentRefusal CheckVote(bool up, bool loggedIn, const QString& address, bool alreadyVoted)
{
    if (!loggedIn)
        return {up ? QStringLiteral("登录之后才能顶！") : QStringLiteral("登录之后才能踩！"), true};
    if (!PageTakesComments(address))
        return {up ? QStringLiteral("此页面不能顶！") : QStringLiteral("此页面不能踩！")};
    // This is the only refusal in CommentRules that sets Information.
    if (alreadyVoted)
        return {QStringLiteral("您已经评价过了，欢迎下次再来！"), false, false, true};
    return {};
}

QString CommentNotice(const QString& userName, const QString& pageTitle, const QString& address)
{
    return QStringLiteral("4AAE-BD2F您的好友") + userName + QStringLiteral("对网页“") + pageTitle
           + QStringLiteral("”发表了新的评论，赶紧去看看吧：") + address;
}

}  // namespace CommentRules
