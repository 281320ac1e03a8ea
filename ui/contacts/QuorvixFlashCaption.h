#pragma once
// Caption flash of a contact: three passes through six colours, one step per
// tick, then the caption colour returns to the default. Runs on a timer of the
// main thread, so stopping or destroying it takes effect at once.
#include "platform/graphics/ColorChange.h"
#include <QObject>
#include <QTimer>
#include <functional>

class TQuorvixFlashCaption : public QObject {
    Q_OBJECT
public:
    // Milliseconds between two steps; tests shorten it.
    static inline int StepInterval = 400;
    static constexpr int Passes = 3;
    static constexpr TColor StepColors[6] = {0x00FFFF, 0x00FF00, 0xFF00FF, 0xFFFF00, 0xFF0000, 0x0000FF};

    // setColor is called with each step's colour and with clWhite ("none") at the end.
    explicit TQuorvixFlashCaption(std::function<void(TColor)> setColor, QObject* parent = nullptr);

    void Start();      // no effect while running
    void Terminate();  // ends at once, restoring the default colour
    bool IsRunning() const { return m_timer.isActive(); }
    int Step() const { return m_step; }  // 1..6 while running, 0 at rest

private:
    void Tick();
    void Finish();

    std::function<void(TColor)> m_setColor;
    QTimer m_timer;
    int m_done = 0;  // steps shown so far
    int m_step = 0;
};
