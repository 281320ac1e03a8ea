// The contact menu's links to the contact's accounts in other messengers,
// the follow item for the contact's comments, and the friend lookup the chat
// windows use.
#include "MainForm.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace {

// The captions also carry state. ViewCommentClick reads the menu item's current text to choose
// between unfollow and follow, so the follow caption must never start with the unfollow caption.
const QString kFollowCaption = QStringLiteral("关注TA的评论");
const QString kUnfollowCaption = QStringLiteral("取消关注TA的评论");

// The one "%s" of a template takes the account; a template without it is
// used as it is, like the original formatting did.
QString FormatTemplate(const QString& pattern, const QString& account)
{
    QString result = pattern;
    // Only the first "%s" is replaced. Example: pattern "chat:%s?%s" with account "bob" gives
    // "chat:bob?%s".
    const qsizetype at = result.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        result.replace(at, 2, account);
    return result;
}

}  // namespace

// fProgramFolder is joined directly to the file name, so it has to end with a separator. A missing
// key leaves that template empty.
void TMainForm::LoadOtherIMProtocols()
{
    const QString file = fProgramFolder + QStringLiteral("OtherIMProtocl.ini");
    FQQProtocol = ReadIniString(file, QStringLiteral("IMs"), QStringLiteral("QQ"), QString());
    FMSNProtocol = ReadIniString(file, QStringLiteral("IMs"), QStringLiteral("MSN"), QString());
    FAliWProtocol = ReadIniString(file, QStringLiteral("IMs"), QStringLiteral("AliW"), QString());
}

// The four items follow a separator at the end of the contact menu. Assigning the client's two
// result callbacks replaces any handlers set before this call.
void TMainForm::BuildOtherIMItems()
{
    ppUserItemRightMenu->addSeparator();
    // The handler type is generic, so each lambda passes straight to connect.
    auto add = [this](const QString& text, const QString& name, auto handler) {
        QAction* a = ppUserItemRightMenu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    SendQQMsg = add(QStringLiteral("发送QQ消息(&Q)"), QStringLiteral("SendQQMsg"), [this] { OpenOtherIMLink(0); });
    sendMsnMsg = add(QStringLiteral("发送MSN消息(&N)"), QStringLiteral("sendMsnMsg"), [this] { OpenOtherIMLink(1); });
    sendaliwMsg = add(QStringLiteral("发送阿里旺旺消息(&A)"), QStringLiteral("sendaliwMsg"), [this] { OpenOtherIMLink(2); });
    ViewComment = add(kFollowCaption, QStringLiteral("ViewComment"), [this] { ViewCommentClick(); });

    TQuorvixClient& c = *QuorvixClient;
    c.OnAttendResutlt = [this](QObject*, const QString& login, uint8_t result) { QuorvixClientAttendResutlt(login, result); };
    c.OnCancleAttendResult = [this](QObject*, const QString& login, uint8_t result) {
        QuorvixClientCancleAttendResult(login, result);
    };
}

void TMainForm::ShowOtherIMItems(bool visible, const QString& login)
{
    // All four actions are dereferenced, so BuildOtherIMItems must have run first. The caption
    // becomes "unfollow" when the login is in FollowedList, matched without regard to case.
    for (QAction* a : {SendQQMsg, sendMsnMsg, sendaliwMsg, ViewComment})
        a->setVisible(visible);
    if (visible)
        ViewComment->setText(QuorvixClient->FollowedList.contains(login, Qt::CaseInsensitive) ? kUnfollowCaption
                                                                                            : kFollowCaption);
}

// The steps are: the selected login, refusing oneself, finding the user record, then choosing a
// field and template by kind. The account comes from the user's Branch, Company or Duty field for
// kinds 0, 1 and 2. Example: kind 1, Company "bob" and MSN template "chat:%s" give "chat:bob".
void TMainForm::OpenOtherIMLink(int kind)
{
    const QString login = GetSelectedLogin();
    if (login.isEmpty())
        return;
    TQuorvixClient& c = *QuorvixClient;
    if (login.compare(c.LoginName(), Qt::CaseInsensitive) == 0) {
        ShowLoginMessage(QStringLiteral("对不起，当前不支持和自己对话！"));
        return;
    }
    const auto user = c.FindUser(login);
    if (!user)
        return;
    struct TKind {
        QString TQuorvixUser::*Account;
        const QString* Pattern;
        const char* Missing;
    };
    const TKind kinds[] = {
        {&TQuorvixUser::Branch, &FQQProtocol, "对不起，该好友在翠鸣聊天中没有提供QQ账号！"},
        {&TQuorvixUser::Company, &FMSNProtocol, "对不起，该好友在翠鸣聊天中没有提供MSN账号！"},
        {&TQuorvixUser::Duty, &FAliWProtocol, "对不起，该好友在翠鸣聊天中没有提供阿里旺旺账号！"},
    };
    // Any kind outside 0 to 2 is ignored before the table is indexed.
    if (kind < 0 || kind > 2)
        return;
    const TKind& k = kinds[kind];
    const QString account = (*user).*k.Account;
    if (account.isEmpty()) {
        ShowLoginMessage(QString::fromUtf8(k.Missing));
        return;
    }
    const QString link = FormatTemplate(*k.Pattern, account);
    if (kind == 2) {
        // The web messenger opens in our own browser.
        const TWindowHandle browser = FindBrowserWindow();
        // Failures on this path are only logged. The user sees no message.
        if (!browser.isEmpty())
            SendCopyData(browser, CopyDataOpenUrlFront, link);
        else if (!RunBrowserIn(fProgramFolder, link))
            AppendLog(QStringLiteral("browser not started for %1").arg(link), fProgramFolder);
        return;
    }
    // The desktop hands the link to the other messenger's handler of its scheme.
    if (!link.isEmpty() && !QDesktopServices::openUrl(QUrl(link)))
        AppendLog(QStringLiteral("no program opens %1").arg(link), fProgramFolder);
}

// The scan runs from the last friend to the first, skips null entries and ignores case, so the
// last matching entry is returned. It returns null when nothing matches.
std::shared_ptr<TQuorvixUser> TMainForm::FindFriend(const QString& login) const
{
    const auto& friends = QuorvixClient->Model().Friends;
    for (int i = friends.Count() - 1; i >= 0; --i)
        if (friends.At(i) && friends.At(i)->LoginName.compare(login, Qt::CaseInsensitive) == 0)
            return friends.At(i);
    return nullptr;
}

void TMainForm::ViewCommentClick()
{
    const QString login = GetSelectedLogin();
    if (login.isEmpty())
        return;
    try {
        // This only sends the request. FollowedList changes later, when the result callbacks
        // arrive.
        if (ViewComment->text().startsWith(kUnfollowCaption))
            QuorvixClient->CancelAttend(login);
        else
            QuorvixClient->Attend(login);
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("follow request not sent: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
}

void TMainForm::QuorvixClientAttendResutlt(const QString& login, uint8_t result)
{
    QStringList& followed = QuorvixClient->FollowedList;
    // A result of 1 adds the login, unless a match ignoring case is already in the list.
    if (result == 1 && !followed.contains(login, Qt::CaseInsensitive))
        followed << login;
}

void TMainForm::QuorvixClientCancleAttendResult(const QString& login, uint8_t result)
{
    if (result != 1)
        return;
    QStringList& followed = QuorvixClient->FollowedList;
    // Every entry matching without regard to case is removed. The loop runs backwards so removeAt
    // does not skip the entry that moves into the freed index.
    for (qsizetype i = followed.size() - 1; i >= 0; --i)
        if (followed[i].compare(login, Qt::CaseInsensitive) == 0)
            followed.removeAt(i);
}
