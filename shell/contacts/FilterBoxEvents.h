#pragma once
// Focus and Escape of the contact filter box, handed to the main window's
// handlers (an edit reports neither through a signal).
#include <QObject>
#include <functional>

class TFilterBoxEvents : public QObject {
public:
    TFilterBoxEvents(QObject* box, std::function<void()> onEnter, std::function<void()> onExit,
                     std::function<void()> onEscape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> fOnEnter, fOnExit, fOnEscape;
};
