#pragma once
// Payload records of the browser's internal messages. The sender allocates
// one, the receiving handler owns it (std::unique_ptr) on every path.
#include <QString>

struct TUserIDRec {
    QString UserID;
};

struct TSharedURLRec {
    QString Title;
    QString URL;
};

struct TTrustURLRec {
    QString URL;
};

struct THistoryRec {
    QString Title;
    QString URL;
    QString Time;  // "yyyy-M-d hh:mm"
};
