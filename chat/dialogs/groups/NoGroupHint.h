#pragma once
// The line the friend request dialogs show in place of an empty group list:
// why "确定" is off, with a link that starts making the first group. The
// dialog refills its list when the server confirms the new group.
class QLabel;
class QWidget;
class IDialogHost;

QLabel* NewNoGroupHint(IDialogHost& host, QWidget* parent);
