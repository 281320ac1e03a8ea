#pragma once
// Head-image flash of a contact: the step runs 2, 3, 2, 1, 2, 3, ... one per
// tick until terminated; painting turns the step into an offset or a blink.
// Runs on a timer of the main thread, so it stops at once.
#include <QObject>
#include <QTimer>
#include <functional>

class TQuorvixFlashImage : public QObject {
    Q_OBJECT
public:
    static inline int StepInterval = 300;

    // setStep is called with each step and with 0 when the flash ends.
    explicit TQuorvixFlashImage(std::function<void(int)> setStep, QObject* parent = nullptr);

    void Start();
    void Terminate();
    bool IsRunning() const { return m_timer.isActive(); }

private:
    void Tick();

    std::function<void(int)> m_setStep;
    QTimer m_timer;
    int m_step = 1;
    int m_direction = 1;
};
