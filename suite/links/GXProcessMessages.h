#pragma once
// The links between the programs of the suite: the copy-data command codes,
// finding the messenger's and the browser's main windows, sending them a
// command, the program folders, starting the browser, and reading a field of
// a "key=value@" field list. Shared by QXIM, QXExplorer and UnInstall.
//
// A "window" here is the name a program's main window listens under
// (TCopyDataChannel): the window class. An empty name is "no window", like a
// zero handle; sending to it does nothing.
#include <QString>

using TWindowHandle = QString;

inline const QString MessengerWindowClass = QStringLiteral("QX2010.QX2011.IM");
inline const QString BrowserWindowClass = QStringLiteral("QX2010.QX2011.Browser");

// Messages outside the copy-data table.
constexpr int WM_GETSERVERHOSTFAILED = 2025;
// Asks the messenger who is logged in. The text names the window (channel) to
// answer; the answer is a message with the same code 3000 whose text is the
// messenger's process id in decimal, a line feed and the login name.
constexpr int WM_QUERYIMLOGIN = 3000;

// Copy-data command codes.
constexpr int CopyDataOpenUrl = 9001;
constexpr int CopyDataQuerySession = 9003;
constexpr int CopyDataChatWith = 9006;
constexpr int CopyDataAddFriend = 9007;
constexpr int CopyDataStartUrl = 9008;
constexpr int CopyDataActivate = 9009;
// 9010 has two meanings; both stay inside one program and are refused when
// they come over the channel from another one.
constexpr int CopyDataProtocolCommand = 9010;
constexpr int CopyDataServerHosts = 9010;
constexpr int CopyDataAfterUpdate = 9011;
constexpr int CopyDataUserId = 9012;
constexpr int CopyDataHeadImage = 9013;
constexpr int CopyDataDisplayName = 9014;
constexpr int CopyDataFavoritesFlag = 9015;
constexpr int CopyDataFavoritesState = 9016;
constexpr int CopyDataFavoritesReady = 9017;
constexpr int CopyDataLogout = 9018;
constexpr int CopyDataQuitForUpdate = 9019;
constexpr int CopyDataShowMainForm = 9020;
constexpr int CopyDataShowHelp = 9021;
constexpr int CopyDataShowRegister = 9022;
constexpr int CopyDataShowFindPassword = 9023;
constexpr int CopyDataUIColor = 9024;
constexpr int CopyDataQueryUIColor = 9025;
constexpr int CopyDataShowBrowser = 9026;
constexpr int CopyDataShowModifyUser = 9027;
constexpr int CopyDataLoginAs = 9028;
constexpr int CopyDataRecommendPage = 9029;
constexpr int CopyDataOpenUrlFront = 9030;
constexpr int CopyDataOtherIMAccounts = 9031;
constexpr int CopyDataCommentNotice = 9032;
constexpr int CopyDataFlushPending = 9033;
constexpr int CopyDataAskCredentials = 9034;
constexpr int CopyDataCredentials = 9035;
constexpr int CopyDataPassword = 9036;

// The browser's / the messenger's main window, empty when it is not running.
TWindowHandle FindBrowserWindow();
TWindowHandle FindMessengerWindow();

// Queues one copy-data message (delivered in order, asynchronously; see
// TCopyDataChannel::Flush before exiting). Nothing happens for an empty window.
void SendCopyData(const TWindowHandle& window, int code, const QString& text);

// Folder of the running program file, with a trailing "/".
QString GetAppFolder();
QString GetProgramFolder();
// The installation root: the parent of the messenger's folder, with a trailing "/".
QString GetParentFolder(const QString& folder);

// Starts the browser (the program "QXExplorer" in the parent of the
// messenger's folder) unless a browser window exists. The address is handed
// over as one argument, whatever it holds. RunBrowserIn is the same for a
// given messenger folder.
void RunBrowser();
void RunBrowserWithParams(const QString& params);
bool RunBrowserIn(const QString& messengerFolder, const QString& params);
// Starts the messenger ("GXQM/QXIM" below the given browser folder, by default
// the running program's) unless a messenger window exists.
bool RunMessenger(const QString& browserFolder = QString());

// Value of the field `key` (passed with its "=") in a "key=value@" text. Keys
// match regardless of ASCII case and only where no ASCII letter or digit
// precedes them, so "host=" is not found inside "suporthost=". A value not
// followed by "@", or an empty one, reads as empty.
QString ExtractAfterKey(const QString& key, const QString& text);

// Opens an address in the browser: 9030 to a running browser window, else the
// browser started (from the messenger folder's installation) with the address.
void OpenAddressInBrowser(const QString& messengerFolder, const QString& address);
