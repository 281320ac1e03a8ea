/*
 * Fills a message's sender, recipient, font and text, leaving its id, send time and Unkept flag at
 * their defaults.
 */
#include "QuorvixMessage.h"

TQuorvixMessage::TQuorvixMessage(const QString& AFromLoginName, const QString& AToLoginName, const QString& AFont,
                                 const QString& AText)
    : FromLoginName(AFromLoginName), ToLoginName(AToLoginName), Font(AFont), Text(AText)
{
}
