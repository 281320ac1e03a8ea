#pragma once
// The favourites hand-over to the home page: items are JSON objects made by a
// JSON encoder, and the script passes the whole text to the page's function as
// one JavaScript string literal, so no title or address can end the string or
// add code.
#include <QString>

// {"opName":title,"opValue":address}; every apostrophe becomes a space.
QString FavoritesJsonItem(const QString& title, const QString& address);
// The script that calls addFavView with 'myobj = {"arr":[' + json + ' ]}', or with '' for no items.
QString HomePageFavoritesScript(const QString& favoritesJson);
// Only addresses that begin with the home-page address get the favourites.
bool IsHomePageAddress(const QString& address, const QString& homePage);
// A JavaScript string literal of the text (JSON string, line separators escaped).
QString JsStringLiteral(const QString& text);
