/*
 * Counts a step that bounces between 1 and 3, one step per timer tick, and passes each step to
 * setStep. Start reports the first step at once, and Terminate reports 0.
 */
#include "ui/contacts/QuorvixFlashImage.h"

TQuorvixFlashImage::TQuorvixFlashImage(std::function<void(int)> setStep, QObject* parent)
    : QObject(parent), m_setStep(std::move(setStep))
{
    connect(&m_timer, &QTimer::timeout, this, &TQuorvixFlashImage::Tick);
}

void TQuorvixFlashImage::Start()
{
    if (IsRunning())
        return;
    m_step = 1;
    m_direction = 1;
    m_timer.start(StepInterval);
    Tick();
}

void TQuorvixFlashImage::Terminate()
{
    if (!IsRunning())
        return;
    m_timer.stop();
    m_setStep(0);
}

void TQuorvixFlashImage::Tick()
{
    // The direction flips at either end before stepping, so from Start the steps run 2, 3, 2, 1,
    // 2, 3.
    if (m_step == 1)
        m_direction = 1;
    else if (m_step == 3)
        m_direction = -1;
    m_step += m_direction;
    m_setStep(m_step);
}
