/*
 * Builds the hidden rich-text hint whose link runs StartAddGroup. The caller decides when to show
 * it.
 */
#include "chat/dialogs/groups/NoGroupHint.h"

#include "chat/dialogs/groups/GroupManagerForm.h"

#include <QLabel>

QLabel* NewNoGroupHint(IDialogHost& host, QWidget* parent)
{
    auto* hint = new QLabel(parent);
    hint->setObjectName(QStringLiteral("lbNoGroup"));
    hint->setTextFormat(Qt::RichText);
    hint->setText(QStringLiteral("您还没有好友分组，<a href=\"#\">新建分组</a>后才能确定。"));
    hint->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    hint->hide();
    // The host is captured by reference and must outlive the label.
    QObject::connect(hint, &QLabel::linkActivated, hint, [&host] { StartAddGroup(host); });
    return hint;
}
