#pragma once
// Messenger A (a whole main window on a temporary installed tree) logged in
// to the in-process stand-in with a seeded contact store, and bare engines
// for the other users who change their state and names.
#include "shell/support/RecordingChatWindows.h"
#include "shell/support/ShellFixture.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "standin/store/ContactStore.h"

#include <QLineEdit>
#include <QStringList>
#include <memory>
#include <vector>

class TQuorvixContacterListView;
class TQuorvixContacterTreeView;

class ContactPagesTest : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A StyleConfig.XML value of the template the user's file is copied from.
    void SetStyleTemplate(const QString& name, const QString& value);
    // A HintAndSoundConfig.XML value of the template.
    void SetHintTemplate(const QString& name, const QString& value);
    TMainForm& Form();
    // Logs A in as 10001 and waits for the pages.
    bool LogInA(int timeoutMs = 10000);
    void LogOutA();
    // A bare engine logged in as login (password "pw").
    TQuorvixClient& Peer(const QString& login);

    TQuorvixContacterListView* Page(const QString& caption) const;
    TQuorvixContacterTreeView* Tree() const;
    // The logins of a list page, top to bottom.
    static QStringList Logins(TQuorvixContacterListView* view);
    // Department names of the tree's top level, in order; and each
    // department's employees as "name:login,login".
    QStringList Departments() const;
    QStringList DepartmentMembers(const QString& department) const;
    QString BarLabel(const QString& caption) const;
    // Selects login on a list page (only it).
    void SelectOnPage(TQuorvixContacterListView* view, const QString& login);
    // Presses OK on the open contact question.
    bool AnswerQuestion(bool ok);

    std::unique_ptr<TChatService> fChatService;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    TRecordingChatWindows fChat;
    QStringList fSounds;
    QStringList fMessageSounds;  // the message sounds of the chat host
};
