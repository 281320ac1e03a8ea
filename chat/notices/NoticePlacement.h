#pragma once
// Where toasts, system-message windows and the hover card go, and the texts
// they shorten: plain functions of the work area and the sizes, so that the
// windows only apply them.
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace NoticePlacement {

// Gap between stacked windows and to the work area's edges.
constexpr int Gap = 3;

// A corner system message of width x height: stacked on the newest corner
// window `previous` when it fits below the work area's top, else in a new
// column left of it; the bottom-right corner when there is no previous one or
// the new column would start left of the work area.
QPoint SystemMessageCorner(const QRect& workArea, int width, int height, const std::optional<QRect>& previous);
// A centred system message.
QPoint SystemMessageCentre(const QRect& workArea, int width, int height);
// The part of the work area where a window of that width is placed so that
// it leaves the main window uncovered: the free strip right of the main
// window or left of it (the right one first when preferRight, else the wider
// one) that is wide enough; the whole work area when there is no main window,
// it lies outside the area, or neither strip is wide enough.
QRect AreaBeside(const QRect& workArea, const std::optional<QRect>& mainWindow, int width, bool preferRight);

// Top of the n-th open toast (1-based) of the given height: stacked up from
// the bottom, starting again at the bottom when the column is full. A work
// area with room for fewer than two toasts always uses the bottom slot.
int AlertTop(const QRect& workArea, int toastHeight, int n);
// A toast's left edge before it slides in: just outside the right edge.
int AlertStartLeft(const QRect& workArea);
// One slide-in step: 12 pixels to the left while the toast's left edge is
// right of (work-area right - width); nullopt once it has arrived.
std::optional<int> AlertSlideInStep(const QRect& workArea, int width, int left);
// One slide-out step of `step` pixels to the right; nullopt once the left
// edge has reached the work area's right edge.
std::optional<int> AlertSlideOutStep(const QRect& workArea, int left, int step);
constexpr int AlertStep = 12;

// Shortens text by one character in front of its trailing "..." (adding the
// "..." when it has none yet).
QString ShortenOnce(const QString& text);
// The toast's name caption: login + "（" + show name + "）", or the login
// alone; while fits(caption) fails the login part is shortened first (while
// it has at least 4 characters), then the show name part. shortened tells
// whether anything was cut.
QString AlertNameCaption(const QString& login, const QString& showName, const std::function<bool(const QString&)>& fits,
                         bool* shortened = nullptr);
// A text shortened while fits fails and it has at least 4 characters.
QString ShortenToFit(const QString& text, const std::function<bool(const QString&)>& fits, bool* shortened = nullptr);

// The hover card beside the main window: left of it overlapping by 10 pixels
// when it fits there, else right of it, its top 10 pixels above the pointer.
QPoint UserCardPlace(const QSize& card, const QRect& mainWindow, const QPoint& pointer);
// Whether the card stays: the pointer inside the card, or inside the main
// window and strictly between the card's top and 26 pixels below it.
bool UserCardKeepsOpen(const QRect& card, const QRect& mainWindow, const QPoint& pointer);
// Strictly inside: the edges count as outside.
bool StrictlyInside(const QRect& r, const QPoint& p);

}  // namespace NoticePlacement
