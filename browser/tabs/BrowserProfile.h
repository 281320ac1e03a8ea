#pragma once
// The browser's one persistent web profile. RegisterBrowserSchemes must run
// before the first web engine object exists (the program calls it before it
// creates the application object).
class QWebEngineProfile;

void RegisterBrowserSchemes();

// Created on first use, owned by the application object; its storage lives in
// the user's XDG data folder. Its user agent carries the "Post Platform" tags.
QWebEngineProfile* BrowserProfile();
