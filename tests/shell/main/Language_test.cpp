/*
 * Tests how the main window takes its texts from the language files in the program folder's
 * Languages folder. The installed 简体中文 file sets the static label texts and menu titles when the
 * window is built. FillLanguageMenu turns each .ini file into a menu action, and triggering one
 * reloads the texts, retitles the contact groups that carried an old key's text, and hands the
 * file to the engine. Each test writes its files before the first Form() call, because the window
 * reads the folder as it is built.
 */
#include "MainFormFixture.h"

#include "engine/model/ContactNames.h"
#include "platform/AnsiText.h"
#include "ui/controls/QuorvixNavigater.h"

#include <QAction>
#include <QMenu>

namespace {

// Writes the text in the ANSI encoding that FromAnsi reads back; a failed open returns only from
// this helper, so the calling test goes on and fails later on the missing file.
void WriteLanguage(const QString& file, const QString& text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToAnsi(text));
}

// A second language besides the installed one, with the engine's names.
const QString kEnglish = QStringLiteral(
    "[QuorvixClient]\r\nStateValues=Offline,Online,Away,Hidden\r\nSexValues=Male,Female,Secret\r\n"
    "[TMainForm]\r\nLVSystemMessage=System\r\nLVFriends=Friends\r\nLVStrangers=Strangers\r\nLVBlacklists=Blacklist\r\n"
    "LVLatests=Recent\\scontacts\\nlist\r\nLVTeams=Teams\r\nLVSearch=Search\r\nLoginAsStr=Log in as %s\r\n"
    "MainMenu.File=&File\r\nMainMenu.Help=&Help\r\nbtLogin.Caption=Sign in\r\n");

// Nothing is written here, so these values come from the 简体中文.ini copied from the installation
// data.
TEST_F(MainFormTest, InstalledLanguageSetsTheTextsAndMenu)
{
    TMainForm& form = Form();
    EXPECT_EQ(form.Language(), QStringLiteral("简体中文"));
    EXPECT_EQ(TMainForm::LVLatests, QStringLiteral("最近联系人"));
    EXPECT_EQ(TMainForm::LVFriends, QStringLiteral("我的好友"));
    EXPECT_EQ(form.mnuFile->title(), QStringLiteral("文件(&F)"));
    EXPECT_EQ(form.itmSignOut->text(), QStringLiteral("注销(&L)"));
}

// English.ini sits beside the installed file, which is why the menu holds exactly two items.
TEST_F(MainFormTest, SwitchingLanguageRetitlesGroupsThatCarriedOldTexts)
{
    WriteLanguage(fProgramFolder + QStringLiteral("Languages/English.ini"), kEnglish);
    TMainForm& form = Form();
    TQuorvixNavGroups& groups = form.navForContacters->Groups();
    // Group 4 carries the current LVLatests text; group 0 the friends text; group 3 a text no key has.
    groups.Put(3, QStringLiteral("自己的群"));
    // The filter results' page is registered with the window.
    ASSERT_EQ(form.ContactListViews.last().second, form.SearchListView);

    // Each item's text is the file name with ".ini" removed and "&" appended; the current language
    // is checked and disabled so it cannot be chosen again.
    form.FillLanguageMenu(fProgramFolder + QStringLiteral("Languages/"));
    QList<QAction*> items = form.ppLanguages->actions();
    ASSERT_EQ(items.size(), 2);
    QAction* english = nullptr;
    for (QAction* item : items) {
        if (item->text() == QStringLiteral("简体中文&")) {
            EXPECT_TRUE(item->isChecked());
            EXPECT_FALSE(item->isEnabled());
        } else {
            english = item;
            EXPECT_EQ(item->text(), QStringLiteral("English&"));
            EXPECT_TRUE(item->isEnabled());
        }
    }
    ASSERT_NE(english, nullptr);
    // Switching reloads every text from English.ini; only group captions equal to an old key's
    // text follow the new file.
    english->trigger();

    EXPECT_EQ(form.Language(), QStringLiteral("English"));
    EXPECT_EQ(TMainForm::LVLatests, QStringLiteral("Recent contacts\r\nlist"));  // "\s" and "\n" unescaped
    EXPECT_EQ(groups.Get(4), TMainForm::LVLatests);
    EXPECT_EQ(groups.Get(0), QStringLiteral("Friends"));
    EXPECT_EQ(groups.Get(3), QStringLiteral("自己的群"));
    EXPECT_EQ(form.ContactListViews.last().first, QStringLiteral("Search"));
    // Keys the file lacks read as empty; component texts follow the file.
    EXPECT_EQ(TMainForm::LVMyContacters, QString());
    EXPECT_EQ(form.mnuTools->title(), QString());
    EXPECT_EQ(form.mnuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(form.btLogin->text(), QStringLiteral("Sign in"));
    EXPECT_EQ(StateNames().value(1), QStringLiteral("Online"));  // the engine got the file too

    // The menu now marks English.
    form.FillLanguageMenu(fProgramFolder + QStringLiteral("Languages/"));
    // After refilling, only English is checked, so the check mark follows Language() rather than
    // the installed file.
    for (QAction* item : form.ppLanguages->actions())
        EXPECT_EQ(item->isChecked(), item->text() == QStringLiteral("English&")) << qPrintable(item->text());
}

// Rewrites the values of three keys in the installed file, so the pages' captions can only have
// come from that file.
TEST_F(MainFormTest, TheSpecialPagesTakeTheirCaptionsFromTheLanguageFile)
{
    const QString file = fProgramFolder + QStringLiteral("Languages/简体中文.ini");
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = FromAnsi(in.readAll());
    in.close();
    for (const auto& [key, caption] : {std::pair{"LVTeams", "我的群"}, std::pair{"LVLatests", "刚联系过"},
                                       std::pair{"LVSearch", "找到的人"}}) {
        // The leading CRLF anchors the match at the start of a line, so a key that ends another
        // key's name is not matched.
        const QString line = QStringLiteral("\r\n%1=").arg(QLatin1String(key));
        const qsizetype at = text.indexOf(line);
        ASSERT_GE(at, 0) << key;
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), at + line.size());
        // Replaces everything from the key's line start up to the next CRLF, i.e. the old value,
        // with the key and its new caption.
        text.replace(at, end - at, line + QString::fromUtf8(caption));
    }
    WriteLanguage(file, text);
    TMainForm& form = Form();
    TQuorvixNavGroups& groups = form.navForContacters->Groups();
    EXPECT_EQ(groups.Get(3), QStringLiteral("我的群"));
    EXPECT_EQ(groups.Get(4), QStringLiteral("刚联系过"));
    EXPECT_EQ(groups.Get(5), QStringLiteral("找到的人"));
    // The pages are found by those captions.
    EXPECT_EQ(form.FindContactListView(QStringLiteral("刚联系过")), form.LatestListView);
    EXPECT_EQ(form.FindContactListView(QStringLiteral("找到的人")), form.SearchListView);
}

// "a.ini.ini" is listed as "a", so every ".ini" is stripped; the folder named "folder.ini" yields
// no item; a missing folder leaves the menu empty.
TEST_F(MainFormTest, LanguageMenuListsNamesWithEveryIniRemoved)
{
    WriteLanguage(fProgramFolder + QStringLiteral("Languages/a.ini.ini"), kEnglish);
    QDir().mkpath(fProgramFolder + QStringLiteral("Languages/folder.ini"));
    TMainForm& form = Form();
    form.FillLanguageMenu(fProgramFolder + QStringLiteral("Languages/"));
    QStringList names;
    for (QAction* item : form.ppLanguages->actions())
        names << item->text();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a&"), QStringLiteral("简体中文&")}));
    form.FillLanguageMenu(fProgramFolder + QStringLiteral("Missing/"));
    EXPECT_TRUE(form.ppLanguages->actions().isEmpty());
}

// Without the QuorvixClient section the engine's names are absent, so building the window throws.
TEST_F(MainFormTest, ALanguageFileWithoutTheEngineNamesFailsTheCreation)
{
    WriteLanguage(fProgramFolder + QStringLiteral("Languages/简体中文.ini"), QStringLiteral("[TMainForm]\r\nLVFriends=x\r\n"));
    EXPECT_THROW(Form(), std::exception);
    EXPECT_EQ(TheMainForm, nullptr);  // nothing points at the window that was never built
}

}  // namespace
