// The comment bar's checks and per-page state.
#include "browser/comment/CommentState.h"

#include <gtest/gtest.h>

// Each row keeps the refusal a check returned next to the expected text and login flag; an empty
// text means the input was accepted. The rows show that the login check wins over an invalid page,
// and that the page check covers about:blank, file and empty addresses. They also show the length
// limits: 200 characters pass and 201 fail for a comment, 400 pass and 401 fail for a note.
TEST(CommentRules, PostsAndVotesAreCheckedInOrder)
{
    using namespace CommentRules;
    const QString web = QStringLiteral("http://a.example/");
    // got is evaluated when the table is built; text and login are what the loop compares it
    // against.
    struct Case {
        TCommentRefusal got;
        QString text;
        bool login;
    } cases[] = {
        {CheckComment(false, web, "x"), QStringLiteral("登录之后才能发表评论！"), true},
        {CheckComment(true, "about:blank", "x"), QStringLiteral("此页面不能发表评论！"), false},
        {CheckComment(true, "file:///tmp/a.htm", "x"), QStringLiteral("此页面不能发表评论！"), false},
        {CheckComment(true, "", "x"), QStringLiteral("此页面不能发表评论！"), false},
        {CheckComment(true, web, ""), QStringLiteral("不能发表空评论！"), false},
        {CheckComment(true, web, QString(200, u'评')), QString(), false},
        {CheckComment(true, web, QString(200, u'评') + "x"), QStringLiteral("评论内容过长，请发表200字以内的评论！"), false},
        {CheckNote(false, "x"), QStringLiteral("您需要登录之后才能做网络笔记！"), true},
        {CheckNote(true, ""), QStringLiteral("网络笔记不能为空！"), false},
        {CheckNote(true, QString(400, u'记')), QString(), false},
        {CheckNote(true, QString(400, u'记') + "x"), QStringLiteral("网络笔记过长，请提交400字以内的笔记！"), false},
        {CheckVote(true, false, web, false), QStringLiteral("登录之后才能顶！"), true},
        {CheckVote(false, true, "about:blank", false), QStringLiteral("此页面不能踩！"), false},
        {CheckVote(false, true, web, true), QStringLiteral("您已经评价过了，欢迎下次再来！"), false},
        {CheckVote(true, true, web, false), QString(), false},
    };
    // The expected text is streamed with each failure so that the failing row can be identified.
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.Text, c.text) << c.text.toStdString();
        EXPECT_EQ(c.got.Login, c.login) << c.text.toStdString();
    }
}

// Walks one TCommentBarState through a failed note, a successful comment and a vote, checking the
// status texts and which controls are enabled.
TEST(CommentRules, StateFollowsPostsAndVotes)
{
    TCommentBarState s;
    s.CommentText = "好文";
    // While a note is being posted the input is disabled, so the text cannot change under the
    // running post.
    s.StartPosting(true);
    EXPECT_EQ(s.CommentStatus, QStringLiteral("正在提交网络笔记……"));
    EXPECT_FALSE(s.CommentInputEnabled);
    // A failure enables the input again and keeps the text.
    s.PostFinished(false);
    EXPECT_EQ(s.CommentStatus, QStringLiteral("网络笔记提交失败，请检查网路设置！"));
    EXPECT_TRUE(s.CommentInputEnabled);
    EXPECT_FALSE(s.ClearCommentOnTouch);  // the text stays for another try
    // A comment that succeeds arms ClearCommentOnTouch, which the window uses to empty the box on
    // the next mouse pass.
    s.StartPosting(false);
    s.PostFinished(true);
    EXPECT_EQ(s.CommentStatus, QStringLiteral("评论发表成功！"));
    EXPECT_TRUE(s.ClearCommentOnTouch);

    // StartVote(false) disables only the 踩 button; 顶 stays usable.
    s.StartVote(false);
    EXPECT_FALSE(s.UnSupportEnabled);
    EXPECT_TRUE(s.SupportEnabled);
    EXPECT_EQ(s.UnSupportStatus, QStringLiteral("正在踩……"));
    // When the vote finishes, its result replaces the pending status and the button is enabled
    // again.
    s.VoteFinished(false, true);
    EXPECT_EQ(s.UnSupportStatus, QStringLiteral("您已踩TA一脚！"));
    EXPECT_TRUE(s.UnSupportEnabled);
}
