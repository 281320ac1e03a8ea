#pragma once
// The note text of an incoming-request window: each further request of the
// same requester goes below a dashed line; a blank collection reads "无".
#include <QString>

QString AppendRequestTag(const QString& collected, const QString& tag);
// The collected text as shown: "无" when it is blank.
QString ShownRequestTags(const QString& collected);
