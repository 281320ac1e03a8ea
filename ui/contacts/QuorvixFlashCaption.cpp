/*
 * Moves the caption colour through StepColors on a timer. Start shows the first step at once and
 * each tick shows the next. The tick after the eighteenth step (Passes × 6) stops the timer and
 * sets clWhite.
 */
#include "ui/contacts/QuorvixFlashCaption.h"

TQuorvixFlashCaption::TQuorvixFlashCaption(std::function<void(TColor)> setColor, QObject* parent)
    : QObject(parent), m_setColor(std::move(setColor))
{
    connect(&m_timer, &QTimer::timeout, this, &TQuorvixFlashCaption::Tick);
}

void TQuorvixFlashCaption::Start()
{
    if (IsRunning())
        return;
    m_done = 0;
    m_timer.start(StepInterval);
    Tick();
}

void TQuorvixFlashCaption::Terminate()
{
    if (IsRunning())
        Finish();
}

void TQuorvixFlashCaption::Tick()
{
    if (m_done == Passes * 6) {
        Finish();
        return;
    }
    // With m_done at 7, m_step is 2, the second colour of the second pass.
    m_step = m_done % 6 + 1;
    ++m_done;
    m_setColor(StepColors[m_step - 1]);
}

void TQuorvixFlashCaption::Finish()
{
    m_timer.stop();
    m_step = 0;
    m_setColor(clWhite);
}
