#pragma once
// What the room window needs of the main window: the engine, the skin, the
// face lists, the user's message font, friends' names, and the pickers that
// other windows provide (users to invite, a face for the input).
#include "chat/display/Face.h"
#include "platform/graphics/ColorChange.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TQuorvixClient;

class IRoomHost {
public:
    virtual ~IRoomHost() = default;

    virtual TQuorvixClient* Client() = 0;
    virtual QString ProgramFolder() = 0;
    virtual QString SkinName() = 0;
    virtual TColor UIColor() = 0;
    virtual TFaceLists& Faces() = 0;
    virtual QString MessageFont() = 0;
    virtual void SetMessageFont(const QString& fontText) = 0;
    virtual bool AllowURL() { return true; }
    // The friend's shown name; empty when the login is not a friend.
    virtual QString FriendShowName(const QString& login) = 0;
    // The user picker: done gets the chosen logins (none on cancel).
    virtual void ChooseUsers(QWidget* window, const std::function<void(const QStringList&)>& done) = 0;
    // The room face picker, opened at the room window's face button: done
    // gets the index of the chosen face of Faces().
    virtual void ChooseFace(QWidget* button, const std::function<void(int faceIndex)>& done) = 0;
    virtual void OpenTalkingForm(const QString& login) = 0;
    // The sound-settings button: the program's audio and video set-up.
    virtual void AVSetExecute() {}
    // "Today" for message headers.
    virtual QDate Today() { return QDate::currentDate(); }
};
