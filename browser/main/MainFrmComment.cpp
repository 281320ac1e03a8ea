// The comment bar at the bottom of the window: the box, its post buttons and
// the vote hints, showing the current page's own state.
#include "MainFrm.h"

#include "browser/services/ShareLogs.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXProcessMessages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QBoxLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>

TPosterFields PageFields(const TGXFrmMain& w, const TGXWebBrowserPage* page);

void TGXFrmMain::CommentCreate()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlCommentBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    memoComment = new QPlainTextEdit(bar);
    memoComment->setObjectName(QStringLiteral("memoComment"));
    memoComment->setFixedHeight(44);
    memoComment->setMinimumWidth(40);  // the bar fits the first start's window
    row->addWidget(memoComment, 1);
    pnlAddingComment = new QLabel(bar);
    pnlAddingComment->setObjectName(QStringLiteral("pnlAddingComment"));
    pnlAddingComment->setTextFormat(Qt::PlainText);
    pnlAddingComment->hide();
    row->addWidget(pnlAddingComment);
    acAddComment = new QAction(QStringLiteral("发表评论"), this);
    acAddComment->setToolTip(QStringLiteral("按Ctrl+Enter直接发表"));
    acAddComment->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    acAddWebNote = new QAction(QStringLiteral("提交我的网络笔记"), this);
    acAddWebNote->setToolTip(QStringLiteral("按Atl+Enter直接提交网络笔记"));
    acAddWebNote->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    for (QAction* a : {acAddComment, acAddWebNote}) {
        addAction(a);
        auto* b = new QToolButton(bar);
        b->setDefaultAction(a);
        row->addWidget(b);
    }
    connect(acAddComment, &QAction::triggered, this, [this] { AddComment(false); });
    connect(acAddWebNote, &QAction::triggered, this, [this] { AddComment(true); });
    pnlSupportHint = new QLabel(bar);
    pnlUnSupportHint = new QLabel(bar);
    for (QLabel* l : {pnlSupportHint, pnlUnSupportHint}) {
        l->setTextFormat(Qt::PlainText);
        l->hide();
        row->addWidget(l);
    }
    connect(memoComment, &QPlainTextEdit::textChanged, this, [this] {
        if (FCurrentPage)
            FCurrentPage->CommentBar.CommentText = memoComment->toPlainText();
        UpdateCommentBoxLook();
    });
    // The bar is laid out for the first start's window: on a narrower screen
    // its last links give way (FitBottomBar) rather than the window being held
    // wider than the screen.
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    layout()->addWidget(bar);
    CommentBoxCreate();
}

void TGXFrmMain::FitBottomBar()
{
    auto* row = qobject_cast<QBoxLayout*>(pnlBottom->layout());
    if (!row)
        return;
    // Items are kept from the left while they fit whole; from the first that
    // does not, the rest are hidden (and marked, so that only those come back
    // when there is room: an item hidden by its own state stays hidden).
    const char* const cut = "cutForRoom";
    const QMargins margins = row->contentsMargins();
    const int room = pnlBottom->width() - margins.left() - margins.right();
    const int spacing = qMax(0, row->spacing());
    int used = 0;
    bool full = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        QWidget* w = item->widget();
        if (!w) {
            used += item->minimumSize().width();
            continue;
        }
        const bool mine = w->property(cut).toBool();
        if (w->isHidden() && !mine)
            continue;
        const int need = (used > 0 ? spacing : 0) + qMax(w->minimumSize().width(), w->minimumSizeHint().width());
        if (!full && used + need <= room) {
            used += need;
            if (mine) {
                w->setProperty(cut, false);
                w->show();
            }
        } else {
            full = true;
            if (!mine) {
                w->setProperty(cut, true);
                w->hide();
            }
        }
    }
}

void TGXFrmMain::ShowCommentBarState()
{
    if (!FCurrentPage || !memoComment)
        return;
    const TCommentBarState& s = FCurrentPage->CommentBar;
    if (memoComment->toPlainText() != s.CommentText)
        memoComment->setPlainText(s.CommentText);
    pnlAddingComment->setText(s.CommentStatus);
    pnlAddingComment->setVisible(s.CommentStatusVisible);
    memoComment->setEnabled(s.CommentInputEnabled);
    acAddComment->setEnabled(s.CommentInputEnabled);
    pnlSupportHint->setText(s.SupportStatus);
    pnlSupportHint->setVisible(s.SupportStatusVisible);
    pnlUnSupportHint->setText(s.UnSupportStatus);
    pnlUnSupportHint->setVisible(s.UnSupportStatusVisible);
    pnlSupportHint->setEnabled(s.SupportEnabled);
    pnlUnSupportHint->setEnabled(s.UnSupportEnabled);
    // Up and down votes share one log: neither starts while either posts.
    acDing->setEnabled(s.SupportEnabled && s.UnSupportEnabled);
    acCai->setEnabled(s.SupportEnabled && s.UnSupportEnabled);
}

namespace {

// Shows why a post or vote did not start; offers the login where it must.
void Refuse(TGXFrmMain& w, const TCommentRefusal& r)
{
    w.ShowBox(r.Information ? QMessageBox::Information : QMessageBox::Warning, r.Text, QMessageBox::Ok,
              [&w, login = r.Login](int) {
                  if (login)
                      w.acLogin->trigger();
              });
    if (r.FocusBox)
        w.memoComment->setFocus();
}

}  // namespace

void TGXFrmMain::AddComment(bool note)
{
    if (!FCurrentPage)
        return;
    const QString text = memoComment->toPlainText();
    const TCommentRefusal r = note ? CommentRules::CheckNote(IsLoggedIn(), text)
                                   : CommentRules::CheckComment(IsLoggedIn(), FCurrentPage->CurrentAddress(), text);
    if (r.Refused()) {
        Refuse(*this, r);
        return;
    }
    QPointer<TGXWebBrowserPage> page = FCurrentPage;
    page->CommentBar.StartPosting(note);
    ShowCommentBarState();
    TPosterFields f = PageFields(*this, page);
    f.Data = text;
    f.Address = note ? Hosts.WebNoteHost + QStringLiteral("Note_add.aspx") : Hosts.CommentAddBaseHost;
    CommentPosting = true;
    // The followers hear of a comment (never of a note) only when the user shares comments.
    const QString notice = note || !CommentShareOn ? QString() : CommentRules::CommentNotice(f.UserName, f.UrlTitle, f.URL);
    StartPoster(TPosterKind::CommentData, f, [this, page, note, notice](bool ok) {
        CommentPosting = false;
        if (ok && !notice.isEmpty())
            SendToMessenger(CopyDataCommentNotice, notice);
        if (page) {
            page->CommentBar.PostFinished(ok);
            if (page == FCurrentPage)
                ShowCommentBarState();
            if (ok && !note)
                RefreshCommentPanel(page);  // the panel lists the new comment
        }
        emit CommentPostFinished(ok);
    });
}

void TGXFrmMain::VotePage(bool up)
{
    // A page's command reaches here with the buttons disabled: one post at a time.
    if (!FCurrentPage || !FCurrentPage->CommentBar.SupportEnabled || !FCurrentPage->CommentBar.UnSupportEnabled)
        return;
    const QString user = UserID, address = FCurrentPage->CurrentAddress();
    const bool voted = IsLoggedIn() && (up ? IsUrlSupported(fFolder, user, address) : IsUrlUnSupported(fFolder, user, address));
    const TCommentRefusal r = CommentRules::CheckVote(up, IsLoggedIn(), address, voted);
    if (r.Refused()) {
        Refuse(*this, r);
        return;
    }
    QPointer<TGXWebBrowserPage> page = FCurrentPage;
    page->CommentBar.StartVote(up);
    ShowCommentBarState();
    TPosterFields f = PageFields(*this, page);
    f.UserID.clear();
    f.Address = up ? Hosts.SuportHost : Hosts.UnSuportHost;
    StartPoster(up ? TPosterKind::SupportData : TPosterKind::UnSupportData, f, [this, page, user, address, up](bool ok) {
        if (ok) {
            if (up)
                AddSupportedUrl(fFolder, user, address);
            else
                AddUnSupportedUrl(fFolder, user, address);
        }
        if (page) {
            page->CommentBar.VoteFinished(up, ok);
            if (page == FCurrentPage)
                ShowCommentBarState();
        }
    });
}
