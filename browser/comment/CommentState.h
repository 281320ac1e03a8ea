#pragma once
// The comment bar's state for one page, and the checks a post or a vote must
// pass. Each tab keeps its own state, since a post may still be on its way
// when the user switches tabs; the bar only shows the current page's.
#include <QString>

struct TCommentBarState {
    QString CommentText;
    QString CommentStatus;
    bool CommentStatusVisible = false;
    bool CommentInputEnabled = true;
    bool ClearCommentOnTouch = false;
    int CommentKind = 0;  // what was posted last: 0 comment, 1 note
    QString SupportStatus;
    bool SupportStatusVisible = false;
    bool SupportEnabled = true;
    QString UnSupportStatus;
    bool UnSupportStatusVisible = false;
    bool UnSupportEnabled = true;

    void StartPosting(bool note);
    void PostFinished(bool ok);
    void StartVote(bool up);
    void VoteFinished(bool up, bool ok);
};

// Why a post or vote cannot start; empty Text = it may.
struct TCommentRefusal {
    QString Text;
    bool Login = false;     // offer the login afterwards
    bool FocusBox = false;  // put the caret in the box
    bool Information = false;
    bool Refused() const { return !Text.isEmpty(); }
};

namespace CommentRules {
// Comments and votes need a page of the web: not blank, a file or the history page.
bool PageTakesComments(const QString& address);
TCommentRefusal CheckComment(bool loggedIn, const QString& address, const QString& text);
TCommentRefusal CheckNote(bool loggedIn, const QString& text);
TCommentRefusal CheckVote(bool up, bool loggedIn, const QString& address, bool alreadyVoted);
// What the messenger passes on to the user's followers after a comment was posted.
QString CommentNotice(const QString& userName, const QString& pageTitle, const QString& address);
}  // namespace CommentRules
