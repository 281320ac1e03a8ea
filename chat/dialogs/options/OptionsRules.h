#pragma once
// The options dialog's rules that need no window: proxy defaults, the port
// ranges, the masked e-mail and the province and city lists.
#include <QString>
#include <QStringList>

// The port a proxy type suggests when it is chosen (0 for "no proxy").
int ProxyDefaultPort(int proxyType);
// Ports end at 65535; anything outside 1..65535 is shown as the nearest end.
int ClampPort(int port);
// The e-mail as others may see it: two characters, "...", then the part from
// the first "@" (the whole address when there is none).
QString MaskedEmail(const QString& email);
// Whether the country takes the province and city lists.
bool IsHomeCountry(const QString& country);
QStringList CountryNames();
QStringList ProvinceNames();
// The cities of the province with that index in ProvinceNames(); empty outside it.
QStringList CitiesOf(int provinceIndex);
