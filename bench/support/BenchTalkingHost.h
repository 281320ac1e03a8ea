#pragma once
// A chat window's host for the benchmarks that hold a window without an
// engine: the main window's part, as little as a window needs.
#include "chat/talking/TalkingHost.h"

namespace qxbench {

class TBenchTalkingHost : public ITalkingHost {
public:
    // client: the engine of the windows, none for windows that only display.
    explicit TBenchTalkingHost(const QString& folder, TQuorvixClient* client = nullptr)
        : fFolder(folder), fClient(client)
    {
    }
    TQuorvixClient* Client() override { return fClient; }
    QWidget* HostWindow() override { return nullptr; }
    QString ProgramFolder() override { return fFolder; }
    QString SkinName() override { return QStringLiteral("qxMainForm"); }
    TColor UIColor() override { return 0xC08040; }
    TTalkingSettings& Settings() override { return fSettings; }
    void SetCtrlEnterSendMessage(bool) override {}
    void SetMessageFont(const QString&) override {}
    void SetTalkingFormAlwaysOnTop(bool) override {}
    void SaveDefaultConfig() override {}
    TFaceLists& Faces() override { return fFaces; }
    int UnreadCount(const QString&) override { return 0; }
    std::vector<TUnreadMessage> TakeUnread(const QString&) override { return {}; }
    void StopUserItemFlash(const QString&) override {}
    void StopTeamItemFlash(int) override {}
    bool IsTeamStopped(int) override { return false; }
    void SetTeamStopped(int, bool) override {}
    TQuorvixDBHistory* History() override { return nullptr; }
    void ChooseUsers(QWidget*, const std::function<void(const QStringList&)>& done) override { done({}); }
    void ShowUserInformation(const QString&) override {}
    void ShowAddFriendForm(const QString&) override {}
    void ShowTeamOptions(int) override {}
    void ShowMessagesManager(const QString&, int) override {}

    TTalkingSettings fSettings;

private:
    QString fFolder;
    TQuorvixClient* fClient;
    TFaceLists fFaces;
};

}  // namespace qxbench
