/*
 * Fills a team message's team id, sender, font and text; MessageID and SendTime stay zero.
 */
#include "QuorvixTeamMessage.h"

TQuorvixTeamMessage::TQuorvixTeamMessage(int32_t ATeamID, const QString& AFromLoginName, const QString& AFont,
                                         const QString& AText)
    : TeamID(ATeamID), FromLoginName(AFromLoginName), Font(AFont), Text(AText)
{
}
