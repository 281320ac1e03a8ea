/*
 * Each binder records the element, the attribute and a pointer to the caller's member, then
 * returns the list so calls chain. Read and Update walk the records in order and dispatch on the
 * pointer's type to the section's matching reader or writer. The stored pointers must stay valid
 * while the list is used, which is why callers build it from their own members and use it at once.
 */
#include "suite/config/SettingsValues.h"

TSettingsValues& TSettingsValues::Text(const QString& element, QString& member, const QString& attr)
{
    // Only the member's address is kept; its value is read or written later, by Read or Update.
    fValues.push_back({element, attr, &member});
    return *this;
}

TSettingsValues& TSettingsValues::Int(const QString& element, int& member, const QString& attr)
{
    fValues.push_back({element, attr, &member});
    return *this;
}

TSettingsValues& TSettingsValues::Bool(const QString& element, bool& member, const QString& attr)
{
    fValues.push_back({element, attr, &member});
    return *this;
}

void TSettingsValues::Read(const TSection& s) const
{
    for (const TValue& v : fValues) {
        if (auto* text = std::get_if<QString*>(&v.Member))
            **text = s.Text(v.Element, v.Attr);
        else if (auto* number = std::get_if<int*>(&v.Member))
            **number = s.Int(v.Element, v.Attr);
        else
            *std::get<bool*>(v.Member) = s.Bool(v.Element, v.Attr);
    }
}

void TSettingsValues::Update(TSection& s) const
{
    for (const TValue& v : fValues) {
        if (auto* text = std::get_if<QString*>(&v.Member))
            s.Update(v.Element, **text, v.Attr);
        else if (auto* number = std::get_if<int*>(&v.Member))
            s.Update(v.Element, **number, v.Attr);
        else
            s.UpdateBool(v.Element, *std::get<bool*>(v.Member), v.Attr);
    }
}
