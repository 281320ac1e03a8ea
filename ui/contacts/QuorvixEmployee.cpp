/*
 * Keeps one contact's sort key, login state and flash effects, and passes each change on to its
 * tree view when it has one. A state change goes to the view's EmployeeStateChanged first, and
 * only then starts or stops the caption flash. Each flash step stores a colour or step number and
 * invalidates the employee's node.
 */
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixFlashCaption.h"
#include "ui/contacts/QuorvixFlashImage.h"
#include <algorithm>

TQuorvixEmployee::TQuorvixEmployee(const QString& loginName) : LoginName(loginName) {}

// Flash timers die with the employee: nothing to wait for.
TQuorvixEmployee::~TQuorvixEmployee() = default;

namespace {
// Assigning or editing a field gives it other data (the key holds a reference,
// so an edit cannot happen in place): same data means same text.
bool SameData(const QString& a, const QString& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

bool Blank(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}
}  // namespace

// If DisplayName is unchanged and only the state moves, same stays true and only Rank is
// rewritten. Assigning a new DisplayName makes same false and rebuilds the key.
const TContactSortKey& TQuorvixEmployee::SortKey() const
{
    // A named key holds the display name itself, an unnamed one the login.
    const bool same = m_keyMade && (m_key.Unnamed ? SameData(m_key.Text, LoginName) && Blank(DisplayName)
                                                  : SameData(m_key.Text, DisplayName));
    const int rank = TQuorvixContactViewBase::GetStateRank(m_state);
    if (!same) {
        m_key = TContactOrder::MakeKey(rank, DisplayName, LoginName);
        m_keyMade = true;
    }
    m_key.Rank = rank;
    return m_key;
}

void TQuorvixEmployee::SetLoginState(TQuorvixLoginState state)
{
    const TQuorvixLoginState old = m_state;
    // An unplaced employee goes on even when the state is unchanged, so its first call is never
    // skipped.
    if (state == old && Placed)
        return;
    m_state = state;
    // With no view there is nothing to reposition. Marking the employee placed makes a later equal
    // state return early.
    if (!TreeView) {
        Placed = true;
        return;
    }
    TreeView->EmployeeStateChanged(this, old);
    // Leaving online ends a running caption flash, which restores clWhite.
    if (state != stOnline && m_captionFlash)
        m_captionFlash->Terminate();
    if (state == stOnline && TreeView->FlashCaptionOnOnline) {
        if (!m_captionFlash)
            m_captionFlash = std::make_unique<TQuorvixFlashCaption>([this](TColor c) {
                CaptionColor = c;
                if (TreeView)
                    TreeView->InvalidateNode(Node);
            });
        m_captionFlash->Start();
        if (TreeView->OnItemFlashCaption)
            TreeView->OnItemFlashCaption(this);
    }
}

void TQuorvixEmployee::Reposition()
{
    if (TreeView)
        TreeView->SortIntoPlace(this);
}

void TQuorvixEmployee::RepositionUnlocked()
{
    if (TreeView)
        TreeView->SortIntoPlace(this, false);
}

void TQuorvixEmployee::StartFlashImage(std::uint8_t mode)
{
    FlashMode = mode;
    if (!m_imageFlash)
        m_imageFlash = std::make_unique<TQuorvixFlashImage>([this](int step) {
            FlashStep = step;
            if (TreeView)
                TreeView->InvalidateNode(Node);
        });
    m_imageFlash->Start();
}

void TQuorvixEmployee::StopFlashImage()
{
    if (m_imageFlash)
        m_imageFlash->Terminate();
}

void TQuorvixEmployee::StopFlashes()
{
    // Both flash objects are destroyed rather than terminated, so the caption's reset to clWhite
    // never runs and CaptionColor keeps its last value.
    m_captionFlash.reset();
    m_imageFlash.reset();
}

bool TQuorvixEmployee::CaptionFlashing() const
{
    return m_captionFlash && m_captionFlash->IsRunning();
}

bool TQuorvixEmployee::ImageFlashing() const
{
    return m_imageFlash && m_imageFlash->IsRunning();
}

const QString& TQuorvixEmployee::AreaHint(int area) const
{
    // Area indexes are 0 head image, 1 camera, 2 telephone, 3 mobile phone, 4 email and 5 SMS.
    const QString* hints[] = {&HeadImageHint, &CameraHint, &TelephoneHint, &MobilePhoneHint, &EmailHint, &SMSHint};
    return *hints[area];
}
