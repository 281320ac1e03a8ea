#pragma once
// The card shown beside the main window when the mouse rests on a person of
// the organisation tree: head picture, nickname, signature and, in the
// caption, the login with its presence. It shows 500 ms after the hover only
// while the pointer is still over the main window, and closes once the
// pointer has left both the card and the hovered row.
#include "chat/notices/NoticeHost.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QImage>
#include <QTimer>
#include <functional>

class QLabel;

class TUserCardForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    explicit TUserCardForm(INoticeHost* host);

    // Presence names by login state.
    static QString PresenceName(int state);
    // The text in brackets after the login: the status text in state 2, the
    // own state's name for the own card, else the name of (state mod 3).
    static QString PresenceText(int state, const QString& statusText, bool own);

    void SetUser(const QString& login);
    void StartShowTimer() { tmShow.start(); }
    bool MouseInside() const;
    const QString& Login() const { return fLogin; }
    const QImage& HeadPicture() const { return fHead; }

    // The pointer's position; tests put their own in place of the cursor's.
    std::function<QPoint()> PointerPos;

    QLabel* ImgHeadForMyInfo = nullptr;
    QLabel* lblDisplayName = nullptr;
    QLabel* lblWatchword = nullptr;
    QTimer tmShow;
    QTimer tmCheckMouse;

private:
    QRect MainRect() const;
    INoticeHost* fHost;
    QString fLogin;
    QImage fHead;
};
