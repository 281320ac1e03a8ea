/*
 * Provides geometry and text-fitting helpers for the notice windows. They take rectangles, sizes
 * and a fits test, return positions or shortened captions, and touch no widget.
 */
#include "chat/notices/NoticePlacement.h"

namespace NoticePlacement {

// Stacks system messages upward from the bottom-right corner, Gap apart. When the next message
// would rise above the work area, a new column starts to the left at the bottom, and a column past
// the left edge wraps back to the corner.
QPoint SystemMessageCorner(const QRect& workArea, int width, int height, const std::optional<QRect>& previous)
{
    const QPoint corner(workArea.x() + workArea.width() - width - Gap, workArea.y() + workArea.height() - height - Gap);
    if (!previous)
        return corner;
    QPoint p;
    if (previous->y() - height - Gap < workArea.y())
        p = QPoint(previous->x() - width - Gap, corner.y());
    else
        p = QPoint(previous->x(), previous->y() - height - Gap);
    return p.x() < workArea.x() ? corner : p;
}

QPoint SystemMessageCentre(const QRect& workArea, int width, int height)
{
    return QPoint(workArea.x() + (workArea.width() - width) / 2, workArea.y() + (workArea.height() - height) / 2);
}

QRect AreaBeside(const QRect& workArea, const std::optional<QRect>& mainWindow, int width, bool preferRight)
{
    if (!mainWindow || !mainWindow->intersects(workArea))
        return workArea;
    // Builds strips left and right of the main window. A side fits when it holds the width plus
    // Gap on both sides; when both fit, the right wins if preferred or not narrower.
    const QRect left(workArea.left(), workArea.top(), mainWindow->left() - workArea.left(), workArea.height());
    const QRect right(mainWindow->right() + 1, workArea.top(), workArea.right() - mainWindow->right(), workArea.height());
    const int need = width + 2 * Gap;
    const bool leftFits = left.width() >= need, rightFits = right.width() >= need;
    if (leftFits && rightFits)
        return preferRight || right.width() >= left.width() ? right : left;
    if (rightFits)
        return right;
    if (leftFits)
        return left;
    return workArea;
}

int AlertTop(const QRect& workArea, int toastHeight, int n)
{
    const int pitch = toastHeight + Gap;
    const int slotCount = pitch > 0 ? workArea.height() / pitch : 0;
    // Slots count up from the bottom, one pitch each, and toast n cycles through slots
    // 1..slotCount-1. E.g. with 5 slots, toasts 1 to 4 take slots 1 to 4 and toast 5 returns to
    // slot 1. With fewer than 2 slots, every toast stays in slot 1.
    const int slot = slotCount < 2 ? 1 : ((qMax(n, 1) - 1) % (slotCount - 1)) + 1;
    return workArea.y() + workArea.height() - slot * pitch;
}

int AlertStartLeft(const QRect& workArea)
{
    return workArea.x() + workArea.width() + 1;
}

std::optional<int> AlertSlideInStep(const QRect& workArea, int width, int left)
{
    // Moves left by AlertStep while the toast's right side is still past the work area's right
    // edge, so the last step can end up to AlertStep-1 pixels further in.
    if (left > workArea.x() + workArea.width() - width)
        return left - AlertStep;
    return std::nullopt;
}

std::optional<int> AlertSlideOutStep(const QRect& workArea, int left, int step)
{
    if (left < workArea.x() + workArea.width())
        return left + step;
    return std::nullopt;
}

// Drops one character before the trailing dots, adding the dots if missing; e.g. abcdef gives
// abcde..., and abcde... gives abcd....
QString ShortenOnce(const QString& text)
{
    static const QString dots = QStringLiteral("...");
    if (text.endsWith(dots)) {
        const QString body = text.left(text.size() - dots.size());
        return body.left(qMax(0, int(body.size()) - 1)) + dots;
    }
    return text.left(qMax(0, int(text.size()) - 1)) + dots;
}

QString AlertNameCaption(const QString& login, const QString& showName, const std::function<bool(const QString&)>& fits,
                         bool* shortened)
{
    QString l = login, s = showName;
    const auto build = [&] { return s.isEmpty() ? l : l + QStringLiteral("（") + s + QStringLiteral("）"); };
    QString caption = build();
    bool cut = false;
    // Shortens the login first while it has 4 or more characters, then the show name. When both
    // are shorter, the caption is returned even if it does not fit.
    while (!fits(caption)) {
        if (l.size() >= 4)
            l = ShortenOnce(l);
        else if (s.size() >= 4)
            s = ShortenOnce(s);
        else
            break;
        cut = true;
        caption = build();
    }
    if (shortened)
        *shortened = cut;
    return caption;
}

QString ShortenToFit(const QString& text, const std::function<bool(const QString&)>& fits, bool* shortened)
{
    QString t = text;
    bool cut = false;
    while (!fits(t) && t.size() >= 4) {
        const QString next = ShortenOnce(t);
        // Stops when shortening no longer changes the text, or when the text has fewer than 4
        // characters.
        if (next == t)
            break;
        t = next;
        cut = true;
    }
    if (shortened)
        *shortened = cut;
    return t;
}

QPoint UserCardPlace(const QSize& card, const QRect& mainWindow, const QPoint& pointer)
{
    const int top = pointer.y() - 10;
    // Places the card left of the main window, overlapping it by 10 pixels, when the card's left
    // edge stays right of 0. Otherwise the card goes right of the window, overlapping it by 10.
    if (card.width() - 10 < mainWindow.x())
        return QPoint(mainWindow.x() - card.width() + 10, top);
    return QPoint(mainWindow.x() + mainWindow.width() - 10, top);
}

bool StrictlyInside(const QRect& r, const QPoint& p)
{
    return p.x() > r.x() && p.x() < r.x() + r.width() && p.y() > r.y() && p.y() < r.y() + r.height();
}

bool UserCardKeepsOpen(const QRect& card, const QRect& mainWindow, const QPoint& pointer)
{
    if (card.contains(pointer))
        return true;
    // Outside the card, the pointer keeps it open only while inside the main window and strictly
    // between the card's top and 26 pixels below it.
    return mainWindow.contains(pointer) && pointer.y() > card.y() && pointer.y() < card.y() + 26;
}

}  // namespace NoticePlacement
