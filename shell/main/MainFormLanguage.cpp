// The language file: texts of the window, the engine's names, the contact
// page keys and the main menu captions; the language menu.
#include "MainForm.h"
#include "MainFormWebPages.h"

#include "engine/core/QuorvixClient.h"
#include "platform/IniFile.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/lang/QuorvixMultiLanguage.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStackedWidget>

QString TMainForm::LVSystemMessage, TMainForm::LVMyContacters, TMainForm::LVFriends, TMainForm::LVStrangers,
    TMainForm::LVBlacklists, TMainForm::LVLatests, TMainForm::LVTeams, TMainForm::LVSearch, TMainForm::LoginAsStr;

namespace {

// The eight page keys in the order their old texts are compared.
QString* const kPageTexts[] = {&TMainForm::LVSystemMessage, &TMainForm::LVMyContacters, &TMainForm::LVFriends,
                               &TMainForm::LVStrangers,     &TMainForm::LVBlacklists,   &TMainForm::LVLatests,
                               &TMainForm::LVTeams,         &TMainForm::LVSearch};

// Replaces a caption that equals an old key text by that key's new text;
// later comparisons see the caption as it now stands.
QString Retranslate(QString caption, const QStringList& oldTexts, const QList<int>& keys)
{
    for (int k : keys)
        if (caption == oldTexts.at(k))
            caption = *kPageTexts[k];
    return caption;
}

}  // namespace

void TMainForm::ApplyLanguage(const QString& fileName)
{
    TQuorvixSkinForm::ApplyLanguage(fileName);
    QuorvixClient->LoadLanguage(fileName);

    QStringList oldTexts;
    for (QString* text : kPageTexts)
        oldTexts << *text;

    const TIniFile ini(fProgramFolder + QStringLiteral("Languages/") + Language() + QStringLiteral(".ini"));
    const QString section = QStringLiteral("TMainForm");
    auto read = [&](const char* key) {
        return UnescapeLanguageText(ini.ReadString(section, QLatin1String(key), QString()));
    };
    const char* pageKeys[] = {"LVSystemMessage", "LVMyContacters", "LVFriends", "LVStrangers",
                              "LVBlacklists",    "LVLatests",      "LVTeams",   "LVSearch"};
    for (int i = 0; i < 8; ++i)
        *kPageTexts[i] = read(pageKeys[i]);
    mnuFile->setTitle(read("MainMenu.File"));
    LoginAsStr = read("LoginAsStr");
    itmSignOut->setText(read("MainMenu.SignOut"));
    mnuMyStatus->setTitle(read("MainMenu.MyStatus"));
    itmConnection->setText(read("MainMenu.Connection"));
    itmPersonal->setText(read("MainMenu.Personal"));
    mnuEdit->setTitle(read("MainMenu.Edit"));
    mnuTools->setTitle(read("MainMenu.Tools"));
    mnuHelp->setTitle(read("MainMenu.Help"));

    const QList<int> allKeys = {0, 1, 2, 3, 4, 5, 6, 7};
    TQuorvixNavGroups& groups = navForContacters->Groups();
    for (int i = 0; i < groups.Count(); ++i) {
        const QString caption = Retranslate(groups.Get(i), oldTexts, allKeys);
        if (caption != groups.Get(i))
            groups.Put(i, caption);
    }
    for (auto& entry : ContactListViews)
        entry.first = Retranslate(entry.first, oldTexts, allKeys);
    for (auto& entry : ContactTreeViews)
        entry.first = Retranslate(entry.first, oldTexts, {1, 2});
    // Both search boxes start over with their hints; the search page leaves
    // before the groups are rebuilt under their new captions.
    if (fWebPages)
        fWebPages->ResetSearchBox();
    CancelFilter();
    if (FriendListReady && IsLoggedIn() && pnlAll->currentWidget() == pnlWorkArea)
        RebuildContactGroups();

    UpdateLoginPanel();
}

void TMainForm::FillLanguageMenu(const QString& folder)
{
    ppLanguages->clear();
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden,
                                                           QDir::Name);
    auto* group = new QActionGroup(ppLanguages);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName().replace(QStringLiteral(".ini"), QString(), Qt::CaseInsensitive);
        auto* item = new QAction(name + QLatin1Char('&'), ppLanguages);
        item->setCheckable(true);
        item->setActionGroup(group);
        item->setData(name);
        item->setEnabled(name != Language());
        item->setChecked(name == Language());
        connect(item, &QAction::triggered, this, [this, item] { LanguageMenuItemClick(item); });
        // Each new item goes to the top.
        const QList<QAction*> existing = ppLanguages->actions();
        ppLanguages->insertAction(existing.isEmpty() ? nullptr : existing.first(), item);
    }
}

void TMainForm::LanguageMenuItemClick(QAction* item)
{
    QString name = item->text();
    name.remove(QLatin1Char('&'));
    ApplyLanguage(fProgramFolder + QStringLiteral("Languages/") + name + QStringLiteral(".ini"));
}
