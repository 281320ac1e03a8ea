#pragma once
// Where a transfer's file-relay server listens.
#include <QString>

class TFileServerIPPort {
public:
    QString IP;
    int Port = 0;
};
