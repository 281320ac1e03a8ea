#pragma once
// Enumerations shared by the contact list view and the organisation tree.
#include <cstdint>

enum TQuorvixContacterListItemStyle : std::uint8_t {
    lsBigHeadImage,
    lsMiddleHeadImage,
    lsSmallHeadImage,
    lsNoHeadImage,
};

enum TQuorvixContacterListItemCaptionStyle : std::uint8_t {
    csDisplayName,
    csLoginName,
    csDisplayNameAndLoginName,
};

enum TQuorvixContacterListItemIconButtonType : std::uint8_t {
    ltCamera,
    ltTel,
    ltMobile,
    ltEmail,
    ltSMS,
    ltHeadImage,
};

enum TQuorvixContacterTreeNodeIconButtonType : std::uint8_t {
    itCamera,
    itTel,
    itMobile,
    itEmail,
    itSMS,
    itHeadImage,
};

// The one area of a row under the mouse. A single value keeps "at most one
// area is hot" true by construction.
enum class TContactHotArea : std::uint8_t {
    None,
    HeadImage,
    Camera,
    Telephone,
    MobilePhone,
    Email,
    SMS,
    Caption,
};

// Row heights of the list layouts.
constexpr int ContactRowHeight(TQuorvixContacterListItemStyle style)
{
    return style == lsBigHeadImage ? 59 : style == lsMiddleHeadImage ? 35 : 27;
}

// The head image or an icon (not the caption, not nothing).
constexpr bool IsButtonArea(TContactHotArea a)
{
    return a != TContactHotArea::None && a != TContactHotArea::Caption;
}
