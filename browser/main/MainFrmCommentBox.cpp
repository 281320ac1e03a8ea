// How the comment box behaves under the user's hands: the grey hint over an
// empty box, a scroll bar only once the text needs one, and the mouse passing
// over the box or a status line putting the page's last result away.
#include "MainFrm.h"

#include "browser/tabs/WebBrowserPage.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {

constexpr int kScrollFromLines = 3;

// Lines as the box shows them, wrapped lines counted.
int ShownLines(const QPlainTextEdit* box)
{
    int lines = 0;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        lines += qMax(1, b.lineCount());
    return lines;
}

}  // namespace

void TGXFrmMain::CommentBoxCreate()
{
    pnlCommentHint = new QLabel(QStringLiteral("请在此处输入您的评论或网络笔记"), memoComment);
    pnlCommentHint->setObjectName(QStringLiteral("pnlCommentHint"));
    pnlCommentHint->setStyleSheet(QStringLiteral("color:#808080;background:transparent;"));
    pnlCommentHint->move(6, 4);
    pnlCommentHint->adjustSize();
    pnlCommentHint->setCursor(Qt::IBeamCursor);
    memoComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Passing over these is what the rules below watch, buttons up or down.
    for (QWidget* w : std::initializer_list<QWidget*>{memoComment->viewport(), pnlCommentHint, pnlAddingComment,
                                                      pnlSupportHint, pnlUnSupportHint})
        w->setMouseTracking(true);
    UpdateCommentBoxLook();
}

void TGXFrmMain::UpdateCommentBoxLook()
{
    if (!pnlCommentHint)
        return;
    const bool scroll = ShownLines(memoComment) >= kScrollFromLines;
    const Qt::ScrollBarPolicy policy = scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (memoComment->verticalScrollBarPolicy() != policy) {
        memoComment->setVerticalScrollBarPolicy(policy);
        memoComment->ensureCursorVisible();  // the caret stays where it was, in view
    }
    pnlCommentHint->setVisible(!CommentBoxFocused && memoComment->document()->isEmpty());
}

bool TGXFrmMain::CommentBoxEvent(QObject* watched, QEvent* event)
{
    if (!pnlCommentHint)
        return false;
    const QEvent::Type type = event->type();
    if (watched == memoComment && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        CommentBoxFocused = type == QEvent::FocusIn;
        UpdateCommentBoxLook();
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::Enter && type != QEvent::MouseButtonPress)
        return false;
    if (watched == pnlCommentHint) {
        // The hint lies over the box: reaching it means reaching the box.
        if (memoComment->isEnabled())
            memoComment->setFocus(Qt::MouseFocusReason);
        return type == QEvent::MouseButtonPress;
    }
    if (!FCurrentPage || type == QEvent::MouseButtonPress)
        return false;
    TCommentBarState& s = FCurrentPage->CommentBar;
    const bool overBox = watched == memoComment || watched == memoComment->viewport();
    if ((overBox || watched == pnlAddingComment) && pnlAddingComment->isVisible()) {
        pnlAddingComment->hide();
        s.CommentStatusVisible = false;
    }
    if (overBox && memoComment->isEnabled()) {
        if (s.ClearCommentOnTouch) {
            // The last post went through: the box is free for the next one.
            s.ClearCommentOnTouch = false;
            s.CommentText.clear();
            memoComment->clear();
        } else if (memoComment->toPlainText() != s.CommentText) {
            memoComment->setPlainText(s.CommentText);
        }
    }
    if (watched == pnlSupportHint && pnlSupportHint->isVisible()) {
        pnlSupportHint->hide();
        s.SupportStatusVisible = false;
    }
    if (watched == pnlUnSupportHint && pnlUnSupportHint->isVisible()) {
        pnlUnSupportHint->hide();
        s.UnSupportStatusVisible = false;
    }
    return false;
}
