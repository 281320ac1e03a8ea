#pragma once
// Texts of the main window's contact pages that several of its parts show or
// test for.
#include <QString>

// The friends group every friend list has.
inline const QString kMyFriends = QStringLiteral("我的好友");
// What the search box shows while nothing is typed in it.
inline const QString kFilterHint = QStringLiteral("查找联系人...");
