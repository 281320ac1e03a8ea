/*
 * Builds the team search window on the shared base: four criterion radios, a keyword and an
 * exact-match box, plus a join button on the result bar. The constructor installs
 * OnSearchTeamResult, which turns each record into a four-column row and passes no states, so
 * every row gets the team icon. The destructor clears that callback and unregisters the window.
 * SendSearch checks the request with TeamSearchRequest before it disables the join button.
 * ShowSearchTeamWindow keeps one window per host through the registry.
 */
#include "chat/dialogs/search/SearchTeamForm.h"
#include "chat/dialogs/common/FormRegistry.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/requests/AddFriendForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/model/SearchTeamResultRecord.h"
#include "ui/controls/QuorvixButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>

TSearchTeamForm::TSearchTeamForm(IDialogHost& host)
    : TSearchFormBase(host, QStringLiteral("查找 / 添加群"),
                      {QStringLiteral("群号码"), QStringLiteral("群名称"), QStringLiteral("群简介"), QStringLiteral("群创建人")},
                      {78, 108, 168, 88})
{
    auto* group = new QGroupBox(QStringLiteral(" 查找方式 "), tsSetup);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("您可以按以下几种方式查找群"), group), 0, 0, 1, 2);
    rbByTeamID = new QRadioButton(QStringLiteral("按群号码查询"), group);
    rbByTeamCaption = new QRadioButton(QStringLiteral("按群名称查询"), group);
    rbByTeamIntro = new QRadioButton(QStringLiteral("按群简介查询"), group);
    rbByTeamCreater = new QRadioButton(QStringLiteral("按群创建者账号"), group);
    rbByTeamID->setChecked(true);
    grid->addWidget(rbByTeamID, 1, 0);
    grid->addWidget(rbByTeamCaption, 1, 1);
    grid->addWidget(rbByTeamIntro, 2, 0);
    grid->addWidget(rbByTeamCreater, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("关键字:"), group), 3, 0);
    edKeyword = new QLineEdit(group);
    grid->addWidget(edKeyword, 3, 1);
    cbExactSearch = new QCheckBox(QStringLiteral("精确匹配"), group);
    // Matches the team-number default: exact match is checked and cannot be changed.
    cbExactSearch->setChecked(true);
    cbExactSearch->setEnabled(false);
    grid->addWidget(cbExactSearch, 4, 0);
    SetupLayout()->addWidget(group);

    btJoinTeam = new TQuorvixButton(ResultButtonBar());
    btJoinTeam->setText(QStringLiteral("加入群"));
    btJoinTeam->setMinimumSize(75, 23);
    btJoinTeam->setEnabled(false);
    // The host look was applied in the base constructor before this button existed.
    btJoinTeam->ChangeColor(host.UIColor());
    ResultButtonBar()->layout()->addWidget(btJoinTeam);

    for (QRadioButton* rb : {rbByTeamID, rbByTeamCaption, rbByTeamIntro, rbByTeamCreater})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // Only the radio turning on reacts, so each change of criterion sets the checkbox
            // once.
            if (!on)
                return;
            // Intro gives unchecked and enabled, caption or creator give checked and enabled, and
            // team number gives checked and disabled; any earlier user choice is overwritten.
            cbExactSearch->setChecked(TeamSearchExactChecked(Criterion()));
            cbExactSearch->setEnabled(TeamSearchExactEnabled(Criterion()));
        });
    connect(edKeyword, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(btJoinTeam, &QPushButton::clicked, this, [this] {
        const QTreeWidgetItem* item = lvSearchResult->currentItem();
        // Column 0 holds the team number as text; toInt gives 0 when it does not parse. Column 1
        // holds the caption.
        if (item && item->isSelected())
            ShowJoinTeamForm(fHost, item->text(0).toInt(), item->text(1));
    });

    host.Client().OnSearchTeamResult = [this](QObject*, int records, int pages, int page,
                                              const std::vector<TSearchTeamResultRecord>& hits) {
        QList<QStringList> rows;
        for (const TSearchTeamResultRecord& r : hits)
            rows.push_back({r.TeamID, r.Caption, r.Intro, r.Creator});
        // An empty states list makes ShowResult use the team icon for each row.
        ShowResult(records, pages, page, rows, {});
    };
    adjustSize();
}

TSearchTeamForm::~TSearchTeamForm()
{
    // Clears the callback, which captures this, before the window is gone, then frees the registry
    // slot.
    fHost.Client().OnSearchTeamResult = nullptr;
    OpenWindows<TSearchTeamForm>().remove(&fHost);
}

TTeamSearchBy TSearchTeamForm::Criterion() const
{
    // The radios are checked in this order, with team number as the fallback.
    if (rbByTeamCreater->isChecked())
        return TTeamSearchBy::Creator;
    if (rbByTeamIntro->isChecked())
        return TTeamSearchBy::Intro;
    return rbByTeamCaption->isChecked() ? TTeamSearchBy::Caption : TTeamSearchBy::TeamID;
}

bool TSearchTeamForm::SendSearch()
{
    const TSearchRequest r = TeamSearchRequest(Criterion(), edKeyword->text(), cbExactSearch->isChecked());
    if (!r.Error.isEmpty()) {
        Refuse(r.Error);
        return false;
    }
    // Disabled only after validation passes, so a refused search leaves the button as it was.
    btJoinTeam->setEnabled(false);
    try {
        fHost.Client().SearchTeams(r.Type, r.Key, r.Fuzzy, PageIndex());
    } catch (const std::exception& e) {
        Refuse(ExceptionMessage(e));
        return false;
    }
    return true;
}

void TSearchTeamForm::UpdateRowButtons()
{
    // The tree allows single selection, so any selected item enables joining.
    btJoinTeam->setEnabled(!lvSearchResult->selectedItems().isEmpty());
}

TSearchTeamForm* SearchTeamWindow(IDialogHost& host) { return OpenWindows<TSearchTeamForm>().value(&host); }

TSearchTeamForm* ShowSearchTeamWindow(IDialogHost& host)
{
    TSearchTeamForm* form = SearchTeamWindow(host);
    // Only a newly made window is placed cascaded; either way it is shown and brought to the
    // front.
    if (!form) {
        form = new TSearchTeamForm(host);
        OpenWindows<TSearchTeamForm>().insert(&host, form);
        PlaceCascaded(nullptr, form);
    }
    form->show();
    ForceForegroundWindow(form);
    return form;
}
