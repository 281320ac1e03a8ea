#pragma once
// A chat window of the registry seen through the main window's interface.
// It is a child of its form, so it goes with it.
#include "chat/ChatWindows.h"

#include <QObject>
#include <vector>

class TTalkingForm;

class TTalkingFormWindow : public QObject, public TTalkingWindow {
    Q_OBJECT
public:
    // The form's view, made on first use.
    static TTalkingFormWindow* Of(TTalkingForm* form);

    QWidget* Window() override;
    bool IsDisplayLoaded() const override;
    void WhenDisplayLoaded(std::function<void()> done) override;
    void AddMessage(const TQuorvixMessage& message, bool timedOut) override;
    void AddTeamMessage(const TQuorvixTeamMessage& message, bool timedOut) override;
    void ShakeWindow(bool own) override;
    void ShowInputting(bool inputting) override;
    void ShowUnreadMessages() override;

private:
    explicit TTalkingFormWindow(TTalkingForm* form);
    void DisplayLoaded();

    TTalkingForm* fForm;
    std::vector<std::function<void()>> fWaiting;
};
