#pragma once
// A one-to-one chat message: sent and waiting for its acknowledgement, or
// received and kept to recognise a second delivery.
#include <QString>
#include <cstdint>

class TQuorvixMessage {
public:
    TQuorvixMessage(const QString& AFromLoginName, const QString& AToLoginName, const QString& AFont,
                    const QString& AText);

    QString FromLoginName;
    QString ToLoginName;
    QString Font;
    QString Text;
    uint32_t MessageID = 0;  // tick count at creation, unique among the pending ones
    double SendTime = 0;     // local time as days since 30 December 1899
    // Set by whoever stores arrivals when a received message is neither in the
    // history nor queued for it: the engine then does not acknowledge it, so
    // the sender sends it again or learns that it failed.
    bool Unkept = false;
};
