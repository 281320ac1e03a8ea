/*
 * Runs a four-page wizard that collects a team name, its notice, introduction and join rule, and a
 * member list, then sends one creation request and waits for the answer. NextOrOk checks the
 * current page before ShowPage moves on, and UpdateStep sets the heading and buttons for each
 * page. On the members page a docked TSelUserForm picker supplies the logins, and each change
 * rebuilds the list with the own login first. After CreateTeam returns, the form registers through
 * AwaitTeamCreation and starts a single-shot timer; the result, the refusal notice and the timeout
 * each end the wait by clearing fWaiting. ShowCreateTeamWindow reuses the form registered for the
 * host in OpenWindows.
 */
#include "chat/dialogs/teams/CreateTeamForm.h"
#include "chat/dialogs/common/FormRegistry.h"
#include "chat/dialogs/teams/TeamCreationAnswers.h"

#include "chat/dialogs/common/AnsiLimit.h"
#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/pickers/SelUserForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/protocol/QuorvixException.h"
#include "ui/controls/QuorvixButton.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// Indexed directly by the page number in ShowPage and UpdateStep, so the four entries must stay in
// the same order as PageCaption, PageInfo, PageMembers and PageCreating.
static const char* const kPageCaptions[] = {"输入群名称", "输入群基本信息", "选择群组成员", "群组创建中..."};

TCreateTeamForm::TCreateTeamForm(IDialogHost& host) : TQuorvixSkinForm(nullptr), fHost(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("创建群"));
    SetCustomCaption(QStringLiteral("创建群"));

    auto* layout = new QVBoxLayout(this);
    lblState = new QLabel(QStringLiteral("请提供以下必要信息以创建群组会话"), this);
    layout->addWidget(lblState);
    PageControl = new QStackedWidget(this);
    PageControl->setMinimumSize(440, 260);
    layout->addWidget(PageControl);

    auto* tsTeamCaption = new QWidget(PageControl);
    auto* captionLayout = new QFormLayout(tsTeamCaption);
    edTeamCaption = new QLineEdit(tsTeamCaption);
    LimitAnsiBytes(edTeamCaption, 50);
    captionLayout->addRow(QStringLiteral("群名称(&D):"), edTeamCaption);
    captionLayout->addRow(QString(), new QLabel(QStringLiteral("例如: 读书俱乐部"), tsTeamCaption));
    PageControl->addWidget(tsTeamCaption);

    auto* tsTeamInfo = new QWidget(PageControl);
    auto* info = new QFormLayout(tsTeamInfo);
    edTeamCreater = new QLineEdit(tsTeamInfo);
    edTeamCreater->setEnabled(false);
    info->addRow(QStringLiteral("创建人:"), edTeamCreater);
    mmTeamCallBoard = new QPlainTextEdit(tsTeamInfo);
    LimitAnsiBytes(mmTeamCallBoard, 255);
    info->addRow(QStringLiteral("群内公告(仅成员可见):"), mmTeamCallBoard);
    mmTeamIntro = new QPlainTextEdit(tsTeamInfo);
    LimitAnsiBytes(mmTeamIntro, 255);
    info->addRow(QStringLiteral("群的简介(任何人可见):"), mmTeamIntro);
    cbValidate = new QComboBox(tsTeamInfo);
    cbValidate->addItems({QStringLiteral("任何人都可以直接加入该群"), QStringLiteral("需要通过身份验证才能加入该群"),
                          QStringLiteral("任何人都不能加入该群")});
    // The chosen item index is passed to CreateTeam as the join rule value, so the item order
    // decides what is sent; the default is index 1, the item that requires authentication.
    cbValidate->setCurrentIndex(1);
    info->addRow(QStringLiteral("身份验证:"), cbValidate);
    PageControl->addWidget(tsTeamInfo);

    auto* tsTeamMembers = new QWidget(PageControl);
    auto* members = new QVBoxLayout(tsTeamMembers);
    lvTeamMembers = new QTreeWidget(tsTeamMembers);
    lvTeamMembers->setRootIsDecorated(false);
    lvTeamMembers->setHeaderLabels({QStringLiteral("账号"), QStringLiteral("呢称"), QStringLiteral("个性签名")});
    lvTeamMembers->setColumnWidth(0, 100);
    lvTeamMembers->setColumnWidth(1, 138);
    members->addWidget(lvTeamMembers);
    PageControl->addWidget(tsTeamMembers);

    auto* tsCreatingTeam = new QWidget(PageControl);
    auto* creating = new QVBoxLayout(tsCreatingTeam);
    lblResult = new QLabel(QStringLiteral("正在创建群（名称），请等待回应……"), tsCreatingTeam);
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setWordWrap(true);
    creating->addWidget(lblResult);
    creating->addStretch();
    PageControl->addWidget(tsCreatingTeam);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    const auto button = [&](const QString& text) { return AddDialogButton(this, buttons, text); };
    btPrev = button(QStringLiteral("上一步"));
    btNextOrOk = button(QStringLiteral("下一步"));
    btCancel = button(QStringLiteral("取消"));
    layout->addLayout(buttons);
    // The first page has nothing before it; from here on UpdateStep decides, enabling Prev only on
    // the info and members pages.
    btPrev->setEnabled(false);

    // Started in NextOrOk only after the request went out. When 30000 ms pass with no answer, the
    // timeout clears fWaiting, so a late result or refusal is dropped by their guards, and it
    // re-enables the button that reads Close on the last page.
    TimerCheckResult = new QTimer(this);
    TimerCheckResult->setInterval(30000);
    TimerCheckResult->setSingleShot(true);
    connect(TimerCheckResult, &QTimer::timeout, this, [this] {
        fWaiting = false;
        lblResult->setText(QStringLiteral("创建群失败：等待反馈超时！"));
        btNextOrOk->setEnabled(true);
    });
    connect(btPrev, &QPushButton::clicked, this, [this] { ShowPage(PageControl->currentIndex() - 1); });
    connect(btNextOrOk, &QPushButton::clicked, this, [this] { NextOrOk(); });
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);

    ApplyHostLook(this, host);
    // The client holds a single handler here, so this assignment replaces any earlier one.
    // ReleaseEvents clears it on close and again in the destructor, so the engine never calls into
    // a deleted form.
    host.Client().OnCanCreateTeams = [this](QObject*, const QString& caption) { CanCreateTeams(caption); };
    adjustSize();
    // Must come last: ShowPage runs UpdateStep, which touches every page widget and button built
    // above.
    ShowPage(PageCaption);
}

TCreateTeamForm::~TCreateTeamForm()
{
    // Covers a form destroyed without a close event; clearing the handler twice is harmless.
    ReleaseEvents();
    // fPicker is a QPointer, so it reads null if the picker is already gone, and deleting null
    // does nothing.
    delete fPicker.data();
    // Unregistering lets the next ShowCreateTeamWindow for this host build a fresh form instead of
    // returning a dangling one.
    OpenWindows<TCreateTeamForm>().remove(&fHost);
}

void TCreateTeamForm::ReleaseEvents()
{
    fHost.Client().OnCanCreateTeams = nullptr;
}

void TCreateTeamForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    for (TQuorvixButton* b : {btPrev, btNextOrOk, btCancel})
        if (b)
            b->ChangeColor(color);
}

// The trimmed caption is what CreateTeam sends and what the answer handlers compare against, so
// both sides use the same text.
QString TCreateTeamForm::TeamCaption() const { return edTeamCaption->text().trimmed(); }

void TCreateTeamForm::ShowPage(int index)
{
    PageControl->setCurrentIndex(index);
    // The index must be in 0..3, the range of kPageCaptions.
    lblState->setText(QString::fromUtf8(kPageCaptions[index]));
    UpdateStep();
}

void TCreateTeamForm::AddMemberRow(const QString& login)
{
    const auto user = fHost.Client().FindUser(login);
    // A login the client cannot find gets no row, so it is never sent as a member.
    if (!user)
        return;
    auto* row = new QTreeWidgetItem(lvTeamMembers, {user->LoginName, user->GetShowName(), user->Watchword});
    row->setData(0, Qt::UserRole, user->State % 3);
}

void TCreateTeamForm::UpdateStep()
{
    const int page = PageControl->currentIndex();
    // The picker exists only while the members page is shown: it is created on entry and deleted
    // as soon as another page is shown.
    if (page == PageMembers) {
        if (!fPicker) {
            fPicker = new TSelUserForm(fHost, this);
            fPicker->OnSelectionChanged = [this](TSelUserForm*) { MembersPicked(); };
        }
        // The own login is added only when the list is empty. Returning to this page with Prev
        // after a selection keeps the rows already built.
        if (lvTeamMembers->topLevelItemCount() == 0) {
            AddMemberRow(fHost.Client().LoginName());
            lblState->setText(QStringLiteral("%1（已添加 %2 个成员）")
                                  .arg(QString::fromUtf8(kPageCaptions[PageMembers]))
                                  .arg(lvTeamMembers->topLevelItemCount()));
        }
        fPicker->Dock();
    } else if (fPicker) {
        delete fPicker.data();
    }
    // Prev is off on the caption page, which has nothing before it, and on the creating page,
    // because the request has already been sent.
    btPrev->setEnabled(page == PageInfo || page == PageMembers);
    // Both buttons stay disabled while waiting. Only the result or the timeout re-enables Close,
    // and only the refusal re-enables Cancel.
    if (page == PageCreating) {
        lblResult->setText(QStringLiteral("正在创建群：") + TeamCaption() + QStringLiteral("\r\n\r\n") +
                           QStringLiteral("请等待回应……"));
        btNextOrOk->setText(QStringLiteral("关闭"));
        btNextOrOk->setEnabled(false);
        btCancel->setEnabled(false);
    } else {
        btNextOrOk->setText(page == PageMembers ? QStringLiteral("确定") : QStringLiteral("下一步"));
    }
}

void TCreateTeamForm::MembersPicked()
{
    // The list is rebuilt from scratch on every picker change, so its rows always mirror the
    // current selection plus the own login in the first row.
    lvTeamMembers->clear();
    AddMemberRow(fHost.Client().LoginName());
    if (fPicker)
        for (const QString& login : fPicker->GetSelectedLogins())
            AddMemberRow(login);
    lblState->setText(QStringLiteral("%1（已添加 %2 个成员）")
                          .arg(QString::fromUtf8(kPageCaptions[PageMembers]))
                          .arg(lvTeamMembers->topLevelItemCount()));
}

void TCreateTeamForm::NextOrOk()
{
    const int page = PageControl->currentIndex();
    // On the last page the button reads Close; pressing it ends the wizard whatever the outcome.
    if (page == PageCreating) {
        close();
        return;
    }
    if (page == PageCaption) {
        if (TeamCaption().isEmpty()) {
            ShowHintBox(this, QStringLiteral("请输入群名称！"));
            return;
        }
        // The creator field is filled when leaving the caption page, so the info page shows it.
        edTeamCreater->setText(fHost.Client().LoginName());
    }
    if (page == PageMembers) {
        // The count includes the own login's row. For example, with a limit of N, the own login
        // plus N picked users is refused.
        if (lvTeamMembers->topLevelItemCount() > TQuorvixTeam::MaxTeamMembers) {
            ShowHintBox(this, QStringLiteral("群的成员人数不允许超过 %1 人！").arg(TQuorvixTeam::MaxTeamMembers));
            return;
        }
        QStringList logins;
        for (int i = 0; i < lvTeamMembers->topLevelItemCount(); ++i)
            logins << lvTeamMembers->topLevelItem(i)->text(0);
        // If CreateTeam throws, nothing was sent, so no waiting is set up and the page does not
        // change.
        try {
            fHost.Client().CreateTeam(TeamCaption(), mmTeamCallBoard->toPlainText().trimmed(),
                                      mmTeamIntro->toPlainText().trimmed(), logins, false,
                                      uint8_t(cbValidate->currentIndex()));
        } catch (const std::exception& e) {
            // Nothing went out: the wizard stays on its page, no timer runs.
            TimerCheckResult->stop();
            ShowHintBox(this, ExceptionMessage(e));
            return;
        }
        // The answer is registered only after the request went out, as AwaitTeamCreation requires.
        // The caption is captured by value so the answer is matched to the text that was sent.
        const QString caption = TeamCaption();
        AwaitTeamCreation(fHost.Client(), caption, this, [this, caption](bool created, int id, const QString& cause) {
            CreateTeamResult(caption, created, id, cause);
        });
        fWaiting = true;
        TimerCheckResult->start();
    }
    // Pages 0 and 1 just advance; page 2 reaches here only after a successful send and moves to
    // the creating page.
    ShowPage(page + 1);
}

void TCreateTeamForm::CreateTeamResult(const QString& caption, bool created, int, const QString& cause)
{
    // Answers that arrive after the wait has ended are ignored, whether it ended by timeout,
    // refusal or close. So are answers for another caption; matching ignores case, so "Book"
    // matches "book".
    if (!fWaiting || caption.compare(TeamCaption(), Qt::CaseInsensitive) != 0)
        return;
    TimerCheckResult->stop();
    fWaiting = false;
    lblResult->setText(created ? QStringLiteral("已成功创建群：") + TeamCaption()
                               : QStringLiteral("创建群失败：") + cause);
    btNextOrOk->setEnabled(true);
}

void TCreateTeamForm::CanCreateTeams(const QString& caption)
{
    // The same notice tells members of a new temporary conversation its
    // caption: only the one for the team being created is a refusal.
    if (!fWaiting || caption.compare(TeamCaption(), Qt::CaseInsensitive) != 0)
        return;
    // No result follows a refusal: the request waits no more.
    ForgetTeamCreations(fHost.Client(), this);
    TimerCheckResult->stop();
    fWaiting = false;
    // After a refusal the OK button stays disabled, so Cancel is the only way out.
    lblState->setText(QStringLiteral("提示"));
    lblResult->setText(QStringLiteral("您没有创建群的权限!"));
    btCancel->setEnabled(true);
}

// Keeps the docked picker beside the form as it moves.
void TCreateTeamForm::moveEvent(QMoveEvent* event)
{
    TQuorvixSkinForm::moveEvent(event);
    if (fPicker)
        fPicker->Dock();
}

// Clearing fWaiting makes any answer still queued through AwaitTeamCreation a no-op.
// WA_DeleteOnClose then destroys the form.
void TCreateTeamForm::closeEvent(QCloseEvent* event)
{
    ReleaseEvents();
    fWaiting = false;
    TQuorvixSkinForm::closeEvent(event);
}

void TCreateTeamForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

// Returns null when no wizard is open for this host.
TCreateTeamForm* CreateTeamWindow(IDialogHost& host) { return OpenWindows<TCreateTeamForm>().value(&host); }

TCreateTeamForm* ShowCreateTeamWindow(IDialogHost& host)
{
    TCreateTeamForm* form = CreateTeamWindow(host);
    if (!form) {
        form = new TCreateTeamForm(host);
        OpenWindows<TCreateTeamForm>().insert(&host, form);
        // Only a newly built form is placed; an existing one keeps its position.
        PlaceCascaded(nullptr, form);
    }
    form->show();
    ForceForegroundWindow(form);
    // An existing form shown again may have an open picker on the members page, so the picker is
    // docked again.
    if (form->Picker())
        form->Picker()->Dock();
    return form;
}
