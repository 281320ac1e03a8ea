/*
 * Adapts a chat form to the window interface that the arrival code uses. Of returns the one
 * adapter kept as a direct child of the form and makes it on first use. The adapter chains onto
 * the display's load hook. When the display loads, the adapter shows waiting unread messages, then
 * runs the callbacks queued by WhenDisplayLoaded. The remaining methods forward to the form.
 */
#include "chat/windows/TalkingFormWindow.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingHost.h"

TTalkingFormWindow* TTalkingFormWindow::Of(TTalkingForm* form)
{
    if (!form)
        return nullptr;
    // Reusing the child keeps one adapter per form, so the load hook is chained only once. The
    // form is the adapter's parent and frees it.
    if (auto* existing = form->findChild<TTalkingFormWindow*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TTalkingFormWindow(form);
}

TTalkingFormWindow::TTalkingFormWindow(TTalkingForm* form) : QObject(form), fForm(form)
{
    // The display has one load hook: keep whatever was there and run it first.
    TChatDisplay* display = form->Display();
    auto previous = std::move(display->OnLoaded);
    // The earlier hook runs first, then this adapter's own handling.
    display->OnLoaded = [this, previous] {
        if (previous)
            previous();
        DisplayLoaded();
    };
}

QWidget* TTalkingFormWindow::Window() { return fForm; }

bool TTalkingFormWindow::IsDisplayLoaded() const { return fForm->IsDisplayLoaded(); }

void TTalkingFormWindow::WhenDisplayLoaded(std::function<void()> done)
{
    if (!done)
        return;
    // A display that has already loaded runs done before this call returns, which the nudge code
    // relies on to skip its timer.
    if (fForm->IsDisplayLoaded()) {
        done();
        return;
    }
    fWaiting.push_back(std::move(done));
}

void TTalkingFormWindow::DisplayLoaded()
{
    // Messages that came while the display loaded waited in the queue.
    const QString key = fForm->TeamMode() ? TeamUnreadKey(fForm->TeamID()) : fForm->PeerLogin();
    // Team forms count unread messages under the team key, and one-to-one forms under the peer
    // login.
    if (fForm->Host()->UnreadCount(key) > 0)
        fForm->ShowUnreadMessages();
    // A waiter may add another (or close the window): take the list first.
    auto waiting = std::move(fWaiting);
    fWaiting.clear();
    for (auto& done : waiting)
        done();
}

void TTalkingFormWindow::AddMessage(const TQuorvixMessage& message, bool timedOut)
{
    fForm->AddMessage(message, timedOut);
}

void TTalkingFormWindow::AddTeamMessage(const TQuorvixTeamMessage& message, bool timedOut)
{
    fForm->AddTeamMessage(message, timedOut);
}

void TTalkingFormWindow::ShakeWindow(bool own) { fForm->ShakeWindow(own); }

void TTalkingFormWindow::ShowInputting(bool inputting) { fForm->ShowInputting(inputting); }

void TTalkingFormWindow::ShowUnreadMessages() { fForm->ShowUnreadMessages(); }
