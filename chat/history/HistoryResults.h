#pragma once
// What the history store hands back. Plain values: the caller owns them.
#include <QString>
#include <cstdint>
#include <vector>

struct TMessageSearchResult {
    qint64 ID = 0;
    int TeamID = -1;
    QString Sender;
    QString Receiver;
    double SendDateTime = 0;  // day count
    QString Font;             // font text as stored
    QString Message;          // deciphered
};

struct TSystemMessageSearchResult {
    qint64 ID = 0;
    int MessageID = 0;
    std::uint8_t MessageType = 0;
    std::uint8_t PositionType = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString Title;    // deciphered
    QString Content;  // deciphered
    QString Url;      // deciphered
    int AutoCloseTime = 0;
    double SendDateTime = 0;  // when the row was written
};

// One page of rows. The three numbers are 0 when nothing was counted (an
// empty table, or a "latest" read, whose rows come newest first); a page's
// rows are in ascending ID order.
template <typename Row>
struct TDBHistorySearchResult {
    int TotalCount = 0;
    int PageCount = 0;
    int CurrentPage = 0;
    std::vector<Row> List;
};
