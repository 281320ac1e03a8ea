/*
 * Holds a team message, addressed by the team id alone with no recipient login; its id and send
 * time start at zero.
 */
#pragma once
// A message to a team.
#include <QString>
#include <cstdint>

class TQuorvixTeamMessage {
public:
    TQuorvixTeamMessage(int32_t ATeamID, const QString& AFromLoginName, const QString& AFont, const QString& AText);

    int32_t TeamID = 0;
    QString FromLoginName;
    QString Font;
    QString Text;
    uint32_t MessageID = 0;
    double SendTime = 0;
};
