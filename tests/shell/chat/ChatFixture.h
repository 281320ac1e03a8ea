#pragma once
// A main window ("10001") on a temporary install tree with the real chat
// windows, logged in by typing against an in-process stand-in (messaging,
// contacts, teams, web host query), and plain engines for the other people
// ("bob", "carol", strangers) on the same server.
#include "chat/talking/TalkingForm.h"
#include "chat/windows/QXChatWindows.h"
#include "shell/support/ShellFixture.h"
#include "shell/main/MainFormChatHost.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/RoomService.h"
#include "standin/handlers/TeamService.h"
#include "standin/store/ContactStore.h"

#include <QApplication>
#include <memory>

class TChatDisplay;
#include <vector>

// The demo accounts the chat tests log in as.
inline const QString kAlice = QStringLiteral("10001");
inline const QString kBob = QStringLiteral("10002");

class ChatTest : public ShellFixture {
protected:
    static constexpr int kTeam = 5001;

    void SetUp() override;

    // The main window, logged in as alice (built on first use).
    TMainForm& Alice();
    TMainFormChatHost& Host() { return Alice().ChatHost(); }
    // A logged-in engine for the login; messages go through the server.
    TQuorvixClient& Engine(const QString& login);
    // Sends a one-to-one message from an engine.
    void Send(TQuorvixClient& from, const QString& to, const QString& text);
    // Waits until alice's engine sees the login online.
    bool AliceSeesOnline(const QString& login);
    // Opens the main window's chat window with login and returns it once it
    // is there (null after 20 s).
    TTalkingForm* OpenChatWith(const QString& login);
    // The open chat window of the main window for a login (team: number), or null.
    TTalkingForm* WindowOf(const QString& login);
    TTalkingForm* TeamWindowOf(int teamId);
    // The text of a chat window's display, once it holds text (deadline 20 s).
    static bool DisplayShows(TTalkingForm* form, const QString& text);
    static QString DisplayText(TTalkingForm* form);
    static QString DisplayText(TChatDisplay* display);
    // A shown window of the class, or null.
    template <class T>
    static T* Shown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                return t;
        return nullptr;
    }
    // How many windows of the class are shown.
    template <class T>
    static int OpenWindows()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<T*>(w) && w->isVisible())
                ++n;
        return n;
    }

    std::unique_ptr<TChatService> fChat;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TTeamService> fTeams;
    std::unique_ptr<TRoomService> fRooms;
    TQXChatWindows fWindows;
    QStringList fSounds;  // sound files the main window played
    QList<QWidget*> fAlerts;  // windows the desktop was asked to flash
};
