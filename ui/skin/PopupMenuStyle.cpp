/*
 * Builds one style sheet per menu from three colours: the form colour unchanged as the background,
 * and two fixed base colours tinted through ColorizeColor for the selection and the frame.
 */
#include "ui/skin/PopupMenuStyle.h"

#include <QMenu>

QColor PopupMenuSelectedColor(TColor color) { return ToQColor(ColorizeColor(0xE8C89A, color)); }

QColor PopupMenuFrameColor(TColor color) { return ToQColor(ColorizeColor(0x9A6A3A, color)); }

void ApplyPopupMenuColors(QMenu* menu, TColor formColor, TColor color, const QFont& font)
{
    // Placeholder %3 appears twice, so the frame colour borders both the menu and the selected
    // item.
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %3; }"
                                       "QMenu::item:selected { background: %2; border: 1px solid %3; }"
                                       "QMenu::item:disabled { color: gray; }")
                            .arg(ToQColor(formColor).name(), PopupMenuSelectedColor(color).name(),
                                 PopupMenuFrameColor(color).name()));
    menu->setFont(font);
}
