#pragma once
// The plain values of a settings file bound to the members that hold them,
// so one list names each element once for both reading and writing.
#include "engine/settings/SettingsSection.h"

#include <variant>
#include <vector>

class TSettingsValues {
public:
    TSettingsValues& Text(const QString& element, QString& member, const QString& attr = TSection::ValueAttr);
    TSettingsValues& Int(const QString& element, int& member, const QString& attr = TSection::ValueAttr);
    TSettingsValues& Bool(const QString& element, bool& member, const QString& attr = TSection::ValueAttr);

    // In the list's order; a fault throws, and the values read before it stay.
    void Read(const TSection& s) const;
    // Every element must be in the file already (TSection::Update).
    void Update(TSection& s) const;

private:
    struct TValue {
        QString Element;
        QString Attr;
        std::variant<QString*, int*, bool*> Member;
    };
    std::vector<TValue> fValues;
};
