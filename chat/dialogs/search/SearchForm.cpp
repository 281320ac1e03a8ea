/*
 * Builds the user search window on the shared two-page base: criterion radios, keyword,
 * exact-match and sex controls go on the setup page, and the add-friend and profile buttons go on
 * the result bar. The constructor installs the client's OnSearchResult callback, which turns each
 * record into a row plus a state and hands them to ShowResult. The destructor clears that callback
 * and unregisters the window. SendSearch gets its request from UserSearchRequest and sends it with
 * the base's page index. ShowSearchWindow reuses the window registered for the host, or creates
 * and registers one.
 */
#include "chat/dialogs/search/SearchForm.h"
#include "chat/dialogs/common/FormRegistry.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/requests/AddFriendForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/model/ContactNames.h"
#include "engine/model/SearchResultRecord.h"
#include "ui/controls/QuorvixButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>

TSearchForm::TSearchForm(IDialogHost& host)
    : TSearchFormBase(host, QStringLiteral("查找 / 添加好友"),
                      {QStringLiteral("账号"), QStringLiteral("昵称"), QStringLiteral("个性签名"), QStringLiteral("状态"),
                       QStringLiteral("性别")},
                      {112, 128, 168, 38, 38})
{
    auto* group = new QGroupBox(QStringLiteral(" 查找方式 "), tsSetup);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("您可以按以下几种方式查询用户"), group), 0, 0, 1, 3);
    rbByOnline = new QRadioButton(QStringLiteral("当前在线"), group);
    rbByLoginName = new QRadioButton(QStringLiteral("按账号查找"), group);
    rbByDisplayName = new QRadioButton(QStringLiteral("按昵称查找"), group);
    // Login name is the default criterion; ApplyCriterionRule at the end of the constructor then
    // enables the keyword, checks and locks exact match, and disables the sex box.
    rbByLoginName->setChecked(true);
    grid->addWidget(rbByOnline, 1, 0);
    grid->addWidget(rbByLoginName, 1, 1);
    grid->addWidget(rbByDisplayName, 1, 2);
    lbKeyword = new QLabel(QStringLiteral("关键字:"), group);
    edKeyword = new QLineEdit(group);
    grid->addWidget(lbKeyword, 2, 0);
    grid->addWidget(edKeyword, 2, 1, 1, 2);
    cbExactSearch = new QCheckBox(QStringLiteral("精确匹配"), group);
    grid->addWidget(cbExactSearch, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("性别:"), group), 3, 1);
    cbSex = new QComboBox(group);
    cbSex->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("不限性别")});
    // Index 2 is the unrestricted choice; SendSearch sends the index itself as the sex byte (0, 1
    // or 2).
    cbSex->setCurrentIndex(2);
    grid->addWidget(cbSex, 3, 2);
    SetupLayout()->addWidget(group);

    auto* bar = ResultButtonBar()->layout();
    btAddFriend = new TQuorvixButton(ResultButtonBar());
    btAddFriend->setText(QStringLiteral("添加为好友"));
    btAddFriend->setMinimumSize(86, 23);
    btSeeDetail = new TQuorvixButton(ResultButtonBar());
    btSeeDetail->setText(QStringLiteral("查看资料"));
    btSeeDetail->setMinimumSize(75, 23);
    bar->addWidget(btAddFriend);
    bar->addWidget(btSeeDetail);
    // Both stay off until a result row is selected, which UpdateRowButtons checks.
    btAddFriend->setEnabled(false);
    btSeeDetail->setEnabled(false);
    // The base constructor applied the host look before these buttons existed, so they take the
    // host colour here.
    btAddFriend->ChangeColor(host.UIColor());
    btSeeDetail->ChangeColor(host.UIColor());

    // Only the button turning on reacts, so a change of criterion applies the rule once, not also
    // for the button turning off.
    for (QRadioButton* rb : {rbByOnline, rbByLoginName, rbByDisplayName})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ApplyCriterionRule();
        });
    connect(edKeyword, &QLineEdit::textChanged, this, [this] { ApplyCriterionRule(); });
    connect(edKeyword, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(btAddFriend, &QPushButton::clicked, this, [this] { AddFriendClick(); });
    connect(btSeeDetail, &QPushButton::clicked, this, [this] { fHost.ShowUserInformation(SelectedLogin()); });
    connect(lvSearchResult, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btSeeDetail->isEnabled())
            fHost.ShowUserInformation(SelectedLogin());
    });

    ApplyCriterionRule();
    // The lambda captures this, so it must not outlive the window; the destructor clears it.
    host.Client().OnSearchResult = [this](QObject*, int records, int pages, int page,
                                          const std::vector<TSearchResultRecord>& hits) {
        QList<QStringList> rows;
        QList<int> states;
        for (const TSearchResultRecord& r : hits) {
            // A state above 3 or a sex above 2 leaves that cell empty, but the raw state still
            // goes into states, where ShowResult uses it for the row icon.
            const QString state = r.State <= 3 ? StateNames().value(r.State) : QString();
            const QString sex = r.Sex <= 2 ? SexNames().value(r.Sex) : QString();
            rows.push_back({r.LoginName, r.DisplayName, r.Watchword, state, sex});
            states.push_back(r.State);
        }
        ShowResult(records, pages, page, rows, states);
    };
    adjustSize();
}

TSearchForm::~TSearchForm()
{
    // Clears the callback so the client no longer calls into this deleted window.
    fHost.Client().OnSearchResult = nullptr;
    // Unregistering makes SearchWindow return null, so the next ShowSearchWindow builds a fresh
    // window.
    OpenWindows<TSearchForm>().remove(&fHost);
}

TUserSearchBy TSearchForm::Criterion() const
{
    // Online wins if checked; otherwise display name, with login name as the fallback.
    if (rbByOnline->isChecked())
        return TUserSearchBy::Online;
    return rbByDisplayName->isChecked() ? TUserSearchBy::DisplayName : TUserSearchBy::LoginName;
}

void TSearchForm::ApplyCriterionRule()
{
    // The rule can also overwrite the checkbox: login name forces it on, display name forces it
    // off, and online keeps its current value.
    const TUserSearchControls c = UserSearchControls(Criterion(), cbExactSearch->isChecked());
    lbKeyword->setEnabled(c.KeywordEnabled);
    edKeyword->setEnabled(c.KeywordEnabled);
    cbExactSearch->setEnabled(c.ExactEnabled);
    cbExactSearch->setChecked(c.ExactChecked);
    cbSex->setEnabled(c.SexEnabled);
}

bool TSearchForm::SendSearch()
{
    // Disabled before validation, so even a refused search leaves them off until a row is selected
    // again.
    btAddFriend->setEnabled(false);
    btSeeDetail->setEnabled(false);
    const TSearchRequest r = UserSearchRequest(Criterion(), edKeyword->text(), cbExactSearch->isChecked());
    // A refusal shows the box and returns false, so Search keeps the setup page and the old list.
    if (!r.Error.isEmpty()) {
        Refuse(r.Error);
        return false;
    }
    try {
        // Client exceptions become a refusal box instead of leaving the window.
        fHost.Client().SearchUsers(r.Type, r.Key, r.Fuzzy, PageIndex(), uint8_t(cbSex->currentIndex()));
    } catch (const std::exception& e) {
        Refuse(ExceptionMessage(e));
        return false;
    }
    return true;
}

void TSearchForm::UpdateRowButtons()
{
    // Both checks are needed because the current item can remain after the selection is cleared.
    const bool selected = lvSearchResult->currentItem() && lvSearchResult->currentItem()->isSelected();
    btAddFriend->setEnabled(selected);
    btSeeDetail->setEnabled(selected);
}

QString TSearchForm::SelectedLogin() const
{
    const QTreeWidgetItem* item = lvSearchResult->currentItem();
    // Column 0 holds the account (login name).
    return item ? item->text(0) : QString();
}

void TSearchForm::AddFriendClick()
{
    const QTreeWidgetItem* item = lvSearchResult->currentItem();
    if (!item)
        return;
    // The comparison ignores case, so the user's own account in any letter case is refused.
    if (item->text(0).compare(fHost.Client().LoginName(), Qt::CaseInsensitive) == 0) {
        Refuse(QStringLiteral("对不起，当前不支持添加自己为好友"));
        return;
    }
    ShowAddFriendForm(fHost, item->text(0), item->text(1), QString(), false);
}

// The registry is keyed by the host's address, which gives one window per host.
TSearchForm* SearchWindow(IDialogHost& host) { return OpenWindows<TSearchForm>().value(&host); }

TSearchForm* ShowSearchWindow(IDialogHost& host)
{
    TSearchForm* form = SearchWindow(host);
    // Only a newly made window is placed cascaded; an existing one keeps its position.
    if (!form) {
        form = new TSearchForm(host);
        OpenWindows<TSearchForm>().insert(&host, form);
        PlaceCascaded(nullptr, form);
    }
    form->show();
    ForceForegroundWindow(form);
    return form;
}
