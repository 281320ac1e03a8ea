#include "WindowCheck.h"

#include <QAbstractScrollArea>
#include <QMessageBox>
#include <QWidget>

namespace qxtest {

namespace {

QString Describe(const QWidget* w)
{
    return QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The viewport of the nearest scroll area around w (below window), or null.
const QWidget* ScrollViewportAround(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const QWidget* above = p->parentWidget();
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(above); area && area->viewport() == p)
            return p;
    }
    return nullptr;
}

// A visible sibling made after w (so drawn above it) that covers all of w.
const QWidget* CoveringSibling(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return nullptr;
    const QObjectList& siblings = parent->children();
    const qsizetype at = siblings.indexOf(const_cast<QWidget*>(w));
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        const auto* s = qobject_cast<const QWidget*>(siblings[i]);
        if (!s || s->isWindow() || s->isHidden())
            continue;
        if (s->geometry().contains(w->geometry()))
            return s;
    }
    return nullptr;
}

}  // namespace

QStringList UnseenControls(const QWidget* window)
{
    QStringList problems;
    const QRect whole = window->rect();
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        // A skinned push button without its pictures draws as a bare caption
        // on the window colour; named or not, the user sees it.
        if (w->inherits("TQuorvixButton") && !w->property("HasFaces").toBool())
            problems << QStringLiteral("%1 \"%2\" (TQuorvixButton) has no pictures")
                            .arg(w->objectName(), w->property("text").toString());
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (w->width() <= 0 || w->height() <= 0) {
            problems << Describe(w) + QStringLiteral(" has no size");
            continue;
        }
        // Rows of a scroll area may lie beyond its viewport: that is what scrolling is for.
        if (!ScrollViewportAround(w, window)) {
            const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!whole.contains(placed))
                problems << Describe(w) + QStringLiteral(" at ") + RectText(placed) + QStringLiteral(" lies outside ") +
                                RectText(whole);
        }
        if (const QWidget* s = CoveringSibling(w))
            problems << Describe(w) + QStringLiteral(" is covered by ") +
                            (s->objectName().isEmpty() ? QString::fromLatin1(s->metaObject()->className()) : Describe(s));
    }
    return problems;
}

QStringList NoticesShown(const QWidget* window)
{
    QStringList texts;
    for (const QMessageBox* box : window->findChildren<QMessageBox*>(QStringLiteral("UserNoticeBox")))
        if (box->isVisible())
            texts << box->text();
    return texts;
}

}  // namespace qxtest
