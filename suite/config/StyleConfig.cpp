/*
 * Loads and saves the user's StyleConfig.XML. The load validates the ranges and applies the
 * enterprise-mode overrides before storing values. The view settings and the hot-key values are
 * saved by two separate methods that touch different elements. The program folder's copy of the
 * same file is read only for the default colour.
 */
#include "suite/config/StyleConfig.h"

#include "suite/config/SettingsValues.h"

#include <QFile>

const QString TStyleConfig::FileName = QStringLiteral("StyleConfig.XML");

namespace {

// A code outside 0..0xFFFF fails with the element's name and the section's file name, so the load
// fails like any other fault in this file.
int ShortCut(const TSection& s, const QString& element)
{
    const int code = s.Int(element);
    if (code < 0 || code > 0xFFFF)
        SettingsFail(s.FileName(), QStringLiteral("%1 不是快捷键值").arg(element));
    return code;
}

}  // namespace

void TStyleConfig::LoadStyleConfig(bool enterpriseMode)
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    TSection s = file.Root();
    // With no SkinName element, the name already in memory is kept.
    if (s.Has(QStringLiteral("SkinName")))
        SkinName = s.Text(QStringLiteral("SkinName"));
    UIMainColor = s.Int(QStringLiteral("UIMainColor"));
    // ShowTree is added and saved before it is read, so the read below always finds it.
    if (!s.Has(QStringLiteral("ShowTree"))) {
        s.SetBool(QStringLiteral("ShowTree"), true);
        file.Save();
    }
    ShowTree = s.Bool(QStringLiteral("ShowTree")) && !enterpriseMode;
    int style = s.Int(QStringLiteral("LVStyle"));
    // The range check comes before the enterprise override, so a stored 5 fails even where it
    // would have been replaced.
    if (style < 0 || style > 3)
        SettingsFail(file.FileName(), QStringLiteral("LVStyle 超出 0..3"));
    // For example, style 0 with the tree shown becomes 2, while style 3 always stays 3.
    if ((enterpriseMode || ShowTree) && style != 3)
        style = 2;
    LVStyle = style;
    const int caption = s.Int(QStringLiteral("LVCaptionStyle"));
    if (caption < 0 || caption > 2)
        SettingsFail(file.FileName(), QStringLiteral("LVCaptionStyle 超出 0..2"));
    LVCaptionStyle = caption;
    ShowGIFInMailForm = s.Bool(QStringLiteral("ShowGIFInMailForm"));
    ShowGIFInTalkingForm = s.Bool(QStringLiteral("ShowGIFInTalkingForm"));
    ShowStrangers = s.Bool(QStringLiteral("ShowStrangers")) && !enterpriseMode;
    ShowBlacklists = s.Bool(QStringLiteral("ShowBlacklists")) && !enterpriseMode;
    ShowTeams = s.Bool(QStringLiteral("ShowTeams"));
    ShowLatests = s.Bool(QStringLiteral("ShowLatests"));
    TalkingFormAlwaysOnTop = s.Bool(QStringLiteral("TalkingFormAlwaysOnTop"));
    CtrlEnterSendMessage = s.Bool(QStringLiteral("CtrlEnterSendMessage"));
    ViewMsgHotKey = ShortCut(s, QStringLiteral("ViewMsgHotKey"));
    ScreenHotKey = ShortCut(s, QStringLiteral("ScreenHotKey"));
    ShowShareComment = s.Bool(QStringLiteral("ShowShareComment"));
}

// The hot keys and ShowShareComment are not in this list; SaveHotKeyConfig writes them.
void TStyleConfig::SaveStyleConfig()
{
    TConfigDocument file(TConfigDocument::EnsureUserFile(fFolders, FileName));
    TSection s = file.Root();
    TSettingsValues()
        .Text(QStringLiteral("SkinName"), SkinName)
        .Int(QStringLiteral("UIMainColor"), UIMainColor)
        .Bool(QStringLiteral("ShowTree"), ShowTree)
        .Int(QStringLiteral("LVStyle"), LVStyle)
        .Int(QStringLiteral("LVCaptionStyle"), LVCaptionStyle)
        .Bool(QStringLiteral("ShowStrangers"), ShowStrangers)
        .Bool(QStringLiteral("ShowBlacklists"), ShowBlacklists)
        .Bool(QStringLiteral("ShowTeams"), ShowTeams)
        .Bool(QStringLiteral("ShowLatests"), ShowLatests)
        .Bool(QStringLiteral("ShowGIFInMailForm"), ShowGIFInMailForm)
        .Bool(QStringLiteral("ShowGIFInTalkingForm"), ShowGIFInTalkingForm)
        .Bool(QStringLiteral("TalkingFormAlwaysOnTop"), TalkingFormAlwaysOnTop)
        .Bool(QStringLiteral("CtrlEnterSendMessage"), CtrlEnterSendMessage)
        .Update(s);
    file.Save();
}

void TStyleConfig::SaveHotKeyConfig()
{
    // Unlike the other methods, this does not create the user's file from the template; a missing
    // file means nothing is saved.
    const QString fileName = fFolders.UserFile(FileName);
    if (!QFile::exists(fileName))
        return;
    TConfigDocument file(fileName);
    TSection s = file.Root();
    s.Update(QStringLiteral("ViewMsgHotKey"), ViewMsgHotKey);
    s.Update(QStringLiteral("ScreenHotKey"), ScreenHotKey);
    s.UpdateBool(QStringLiteral("ShowShareComment"), ShowShareComment);
    file.Save();
}

int TStyleConfig::DefaultUIMainColor() const
{
    // Each call opens the program folder's template, not the user's copy.
    TConfigDocument file(fFolders.ProgramFile(FileName));
    return file.Root().Int(QStringLiteral("UIMainColor"));
}
