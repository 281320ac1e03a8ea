#pragma once
// Rules of the main window's web side, without widgets: the service page
// addresses, the web-search address, the post fields of a web tab and which
// web-tab sheets a new report may keep.
#include "engine/model/WebTabRecord.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace WebPageRules {

// The base address read from the host file (empty when missing) with the page
// name appended as it is.
QString PageAddress(const QString& hostFile, const QString& section, const QString& key, const QString& page);

// The template with every "[%KeyWord%]" replaced by the trimmed words,
// percent-encoded as UTF-8. Empty when the result is not an http(s) address
// with a host: the shell must never be handed anything else.
QString WebSearchAddress(const QString& addressTemplate, const QString& words);

// "name=value" fields separated by ","; each split at its first "=", fields
// without "=" skipped.
QList<QPair<QString, QString>> ParsePostFields(const QString& fields);
// The fields as an application/x-www-form-urlencoded body (UTF-8).
QByteArray PostFieldsBody(const QString& fields);

bool SameWebTab(const TWebTabRecord& a, const TWebTabRecord& b);
// For each record of a new report, the position of an existing sheet (whose
// record is `sheets[i]`) that stays as it is, or -1 when a new sheet is needed.
// A sheet is kept for at most one record; the others go.
std::vector<int> KeptWebTabSheets(const std::vector<TWebTabRecord>& sheets, const std::vector<TWebTabRecord>& report);

}  // namespace WebPageRules
