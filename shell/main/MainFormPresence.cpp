// The own presence: the login panel's state menu, the state actions, the
// own-user area (head picture, name and state line, signature) with its
// in-place signature editor, and the tray picture of the own state.
#include "MainForm.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/common/AnsiLimit.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactNames.h"
#include "engine/model/QuorvixLoginState.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "shell/main/MainFormChatHost.h"
#include "suite/config/QXHotKey.h"
#include "shell/presence/PresenceRules.h"
#include "ui/controls/HeadPicture.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// A flat button that reads like a line of text.
QToolButton* NewTextButton(const QString& name, QWidget* parent)
{
    // Each text line is a flat tool button that never takes focus. The Ignored horizontal size
    // policy lets the layout make it narrower than its text, so RefreshMyInfo cuts the text itself
    // to the work area's width.
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setStyleSheet(QStringLiteral("QToolButton { text-align: left; border: none; padding: 1px; }"));
    return b;
}

// The state actions are checkable so that CheckStateActions can mark the one matching the own
// record. A click toggles the check by itself, so the click handlers call CheckStateActions
// afterwards to put the check back where the record says.
QAction* NewAction(const QString& caption, const QString& name, QObject* parent)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(name);
    a->setCheckable(true);
    return a;
}

// Makes an 8 by 7 pixel square of one colour in the bottom-right corner of the 60 by 60 head
// picture: x = 60 - 8 = 52, y = 60 - 7 = 53. It starts hidden, and RefreshMyInfo shows at most one
// of the three marks.
QLabel* NewMark(const QString& name, const QColor& color, QWidget* parent)
{
    QPixmap pixmap(8, 7);
    pixmap.fill(color);
    auto* mark = new QLabel(parent);
    mark->setObjectName(name);
    mark->setPixmap(pixmap);
    mark->setGeometry(60 - 8, 60 - 7, 8, 7);
    mark->hide();
    return mark;
}

// Keys and focus of the signature edit.
class TWatchwordEditFilter : public QObject {
public:
    // fForm is not owned. The filter is parented to the edit (see BuildPresence), so it is deleted
    // with the edit.
    TWatchwordEditFilter(TMainForm* form, QObject* parent) : QObject(parent), fForm(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter ends the edit and sends it. Returning true keeps the key from the line edit.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                fForm->edWatchwordExit();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // Back to the own signature, so the end sends nothing.
                const auto me = fForm->QuorvixClient->Myself();
                fForm->edWatchword->setText(me ? me->Watchword : QString());
                fForm->edWatchwordExit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            fForm->edWatchwordExit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm* fForm;
};

// Runs a routine on one kind of event of the watched widget.
class TEventHook : public QObject {
public:
    // An empty routine makes the hook do nothing.
    TEventHook(QEvent::Type type, std::function<void()> run, QObject* parent)
        : QObject(parent), fType(type), fRun(std::move(run))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Runs the routine but never eats the event. The base filter's answer is returned, so the
        // watched widget still handles its own resize or click.
        if (event->type() == fType && fRun)
            fRun();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type fType;
    std::function<void()> fRun;
};

// Room for the own lines: the work area's width once it is laid out, the
// window's before that (a hidden panel has no width of its own yet).
int WorkAreaWidth(const QWidget* workArea, const QWidget* window)
{
    // WA_WState_Created is set once the native widget exists. Before that, or while the work area
    // is hidden, the window's width is used instead. For example, with a hidden work area and a
    // window 320 pixels wide, 320 is returned.
    return workArea->testAttribute(Qt::WA_WState_Created) && workArea->isVisible() ? workArea->width()
                                                                                   : window->width();
}

}  // namespace

// Only some indexes change the drawing: offline greys the base, hidden makes it translucent, and
// stLeave and index 4 add a dot. Any other index gets the plain picture in the given colour.
QIcon TMainForm::TrayStateIcon(int index, TColor color)
{
    // The program's picture in the main colour, with the state drawn over it.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour is unpacked low byte first as red, then green, then blue. For example, 0x00FF8000
    // gives red 0x00, green 0x80 and blue 0xFF.
    QColor base(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    // Offline throws the given colour away. Hidden keeps the colour but lowers its alpha to 110 of
    // 255.
    if (index == stOffline)
        base = QColor(150, 150, 150);
    if (index == stHidden)
        base.setAlpha(110);
    p.setBrush(base);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("翠"));
    // A 13-pixel dot in the bottom-right corner: amber for stLeave and red for index 4.
    if (index == stLeave || index == 4) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(index == 4 ? QColor(220, 40, 40) : QColor(240, 180, 20));
        p.drawEllipse(QRectF(18, 18, 13, 13));
    }
    return QIcon(pixmap);
}

// Builds the login panel's state button and menu, the after-login state actions with their menus,
// and the own-user area. Every state action starts disabled; UpdatePresenceControls enables them.
// pnlLogout, pnlWorkArea and ppTrayIcon must already exist, because they are used directly.
void TMainForm::BuildPresence()
{
    // Login panel: the state the next login uses.
    spbLoginState = new QToolButton(pnlLogout);
    spbLoginState->setObjectName(QStringLiteral("spbLoginState"));
    spbLoginState->setAutoRaise(true);
    spbLoginState->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // When pnlLogout has a box layout, the button goes just above btLogin. If btLogin is not in
    // that layout, indexOf gives -1 and the button is appended. With any other layout the button
    // stays an unplaced child of the panel.
    if (auto* column = qobject_cast<QBoxLayout*>(pnlLogout->layout()))
        column->insertWidget(column->indexOf(btLogin), spbLoginState, 0, Qt::AlignLeft);
    ppLoginStates = new QMenu(this);
    ppLoginStates->setObjectName(QStringLiteral("ppLoginStates"));
    // One fixed entry holds where to store the action, its object name, its caption, the state the
    // next login uses and the leave message passed with it.
    struct TItem {
        QAction** action;
        const char* name;
        QString caption;
        uint8_t state;
        QString text;  // null: the item's own caption
    };
    const TItem fixedItems[] = {
        {&miOnline, "miOnline", QStringLiteral("在线(&O)"), stOnline, QStringLiteral("")},
        {&miHidden, "miHidden", QStringLiteral("隐身(&H)"), stHidden, QStringLiteral("")},
        {&miBusy, "miBusy", QStringLiteral("忙碌(&B)"), stLeave, BusyText},
        {&miLeave, "miLeave", QStringLiteral("离开(&A)"), stLeave, LeaveText},
    };
    for (const TItem& item : fixedItems) {
        *item.action = ppLoginStates->addAction(item.caption);
        (*item.action)->setObjectName(QLatin1String(item.name));
        // Copied out of the array so that each lambda keeps its own values after the array is
        // gone.
        const uint8_t state = item.state;
        const QString text = item.text;
        connect(*item.action, &QAction::triggered, this, [this, state, text] { miLoginStateClick(state, text); });
    }
    // The away submenu stays in the menu, but its entry is hidden. Its actions still exist and
    // stay connected; they are just not offered here.
    QMenu* away = ppLoginStates->addMenu(QStringLiteral("离开(&E)"));
    away->setObjectName(QStringLiteral("MenuItem6"));
    away->menuAction()->setVisible(false);
    const std::pair<QAction**, const char*> awayItems[] = {
        {&miWillBack, "马上回来"}, {&miPhone, "接听电话"}, {&miRepast, "外出就餐"}, {&miMeeting, "参加会议"}};
    // The object names are in the same order as awayItems, and i walks both lists together.
    const char* awayNames[] = {"miWillBack", "miPhone", "miRepast", "miMeeting"};
    int i = 0;
    for (const auto& [action, caption] : awayItems) {
        *action = away->addAction(QString::fromUtf8(caption));
        (*action)->setObjectName(QLatin1String(awayNames[i++]));
        QAction* self = *action;
        // The leave message is read from the action's caption at click time. So the caption as
        // shown is what the next login carries.
        connect(self, &QAction::triggered, this, [this, self] { miLoginStateClick(stLeave, self->text()); });
    }
    miOtherState = away->addAction(QStringLiteral("其它..."));
    miOtherState->setObjectName(QStringLiteral("miOtherState"));
    connect(miOtherState, &QAction::triggered, this, &TMainForm::miOtherStateClick);
    // Pops the menu up just under the button's bottom-left corner.
    connect(spbLoginState, &QToolButton::clicked, this, [this] {
        ppLoginStates->popup(spbLoginState->mapToGlobal(QPoint(0, spbLoginState->height() + 1)));
    });

    // State actions after login; every away action sends the same away text.
    actOnline = NewAction(QStringLiteral("在线(&O)"), QStringLiteral("actOnline"), this);
    actHidden = NewAction(QStringLiteral("隐身(&H)"), QStringLiteral("actHidden"), this);
    actBusy = NewAction(QStringLiteral("忙碌(&B)"), QStringLiteral("actBusy"), this);
    actLeave = NewAction(QStringLiteral("离开(&A)"), QStringLiteral("actLeave"), this);
    actWillBack = NewAction(QStringLiteral("马上回来"), QStringLiteral("actWillBack"), this);
    actPhone = NewAction(QStringLiteral("接听电话"), QStringLiteral("actPhone"), this);
    actRepast = NewAction(QStringLiteral("外出就餐"), QStringLiteral("actRepast"), this);
    actMeeting = NewAction(QStringLiteral("参加会议"), QStringLiteral("actMeeting"), this);
    actOtherState = NewAction(QStringLiteral("其它..."), QStringLiteral("actOtherState"), this);
    actOffline = NewAction(QStringLiteral("离线(&F)"), QStringLiteral("actOffline"), this);
    connect(actOnline, &QAction::triggered, this, [this] { ChangeMyState(stOnline, QString()); });
    connect(actHidden, &QAction::triggered, this, [this] { ChangeMyState(stHidden, QString()); });
    connect(actBusy, &QAction::triggered, this, [this] { ChangeMyState(stLeave, BusyText); });
    connect(actLeave, &QAction::triggered, this, [this] { ChangeMyState(stLeave, LeaveText); });
    for (QAction* a : {actWillBack, actPhone, actRepast, actMeeting})
        connect(a, &QAction::triggered, this, [this] { ChangeMyState(stLeave, LeaveText); });
    connect(actOtherState, &QAction::triggered, this, &TMainForm::actOtherStateExecute);
    // Offline is not sent as a state; it logs out instead.
    connect(actOffline, &QAction::triggered, this, [this] {
        CheckStateActions();  // the check follows the state, not the click
        actLogoutExecute();
    });
    // Nothing can change the state before login. UpdatePresenceControls turns these on.
    for (QAction* a : {actOnline, actHidden, actBusy, actLeave, actWillBack, actPhone, actRepast, actMeeting,
                       actOtherState, actOffline})
        a->setEnabled(false);

    ppChangeStates = new QMenu(this);
    ppChangeStates->setObjectName(QStringLiteral("ppChangeStates"));
    ppChangeStates->addActions({actOnline, actHidden, actBusy, actLeave});
    // As on the login menu, the away submenu is present but its entry is hidden.
    QMenu* more = ppChangeStates->addMenu(QStringLiteral("离开(&E)"));
    more->addActions({actWillBack, actPhone, actRepast, actMeeting});
    more->addSeparator();
    more->addAction(actOtherState);
    more->menuAction()->setVisible(false);
    ppChangeStates->addSeparator();  // the own profile (actPersonalSet) follows with the main menu
    // The tray menu offers the four main states too.
    QAction* trayFirst = ppTrayIcon->actions().value(0);
    ppTrayIcon->insertActions(trayFirst, {actOnline, actHidden, actBusy, actLeave});
    ppTrayIcon->insertSeparator(trayFirst);
    // mnuMyStatus may be absent. When present, it also gets the offline action.
    if (mnuMyStatus)
        mnuMyStatus->addActions({actOnline, actHidden, actBusy, actLeave, actOffline});

    // Own-user area at the top of the work area.
    auto* area = new QWidget(pnlWorkArea);
    area->setObjectName(QStringLiteral("pnlMyInfo"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    // The fixed 60 by 60 size is what the mark positions in NewMark are computed from.
    imgHead = new QLabel(area);
    imgHead->setObjectName(QStringLiteral("imgHead"));
    imgHead->setFixedSize(60, 60);
    imgHead->setScaledContents(true);
    imgHead->setCursor(Qt::PointingHandCursor);
    imgHide = NewMark(QStringLiteral("imgHide"), QColor(128, 128, 128), imgHead);
    imgLeave = NewMark(QStringLiteral("imgLeave"), QColor(240, 180, 20), imgHead);
    imgBusy = NewMark(QStringLiteral("imgBusy"), QColor(220, 40, 40), imgHead);
    row->addWidget(imgHead, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    spbDisplayName = NewTextButton(QStringLiteral("spbDisplayName"), area);
    QFont bold = spbDisplayName->font();
    bold.setBold(true);
    spbDisplayName->setFont(bold);
    spbDisplayName->setText(QStringLiteral("呢称 [当前状态]"));
    spbWatchword = NewTextButton(QStringLiteral("spbWatchword"), area);
    // Until the first RefreshMyInfo, the line shows the empty-signature caption.
    spbWatchword->setText(EmptyWatchwordCaption);
    shpWatchwordBorder = new QFrame(area);
    shpWatchwordBorder->setObjectName(QStringLiteral("shpWatchwordBorder"));
    shpWatchwordBorder->setFrameShape(QFrame::Box);
    shpWatchwordBorder->setStyleSheet(QStringLiteral("QFrame#shpWatchwordBorder { border: 1px solid silver; }"));
    auto* borderLayout = new QHBoxLayout(shpWatchwordBorder);
    borderLayout->setContentsMargins(2, 1, 2, 1);
    // The edit sits inside a bordered frame, and the frame is shown and hidden as a whole. Whether
    // the frame is hidden is how edWatchwordExit and UpdatePresenceControls tell that an edit is
    // under way.
    edWatchword = new QLineEdit(shpWatchwordBorder);
    edWatchword->setObjectName(QStringLiteral("edWatchword"));
    edWatchword->setFrame(false);
    // 0x17 carries the signature as a short text of at most 255 bytes.
    LimitAnsiBytes(edWatchword, 255);
    borderLayout->addWidget(edWatchword);
    shpWatchwordBorder->hide();
    // Parented to the edit, so the filter goes away with it.
    edWatchword->installEventFilter(new TWatchwordEditFilter(this, edWatchword));
    lines->addWidget(spbDisplayName);
    lines->addWidget(spbWatchword);
    lines->addWidget(shpWatchwordBorder);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    if (auto* column = qobject_cast<QBoxLayout*>(pnlWorkArea->layout()))
        column->insertWidget(0, area);
    // Clicking the name line opens the after-login state menu just below it.
    connect(spbDisplayName, &QToolButton::clicked, this, [this] {
        ppChangeStates->popup(spbDisplayName->mapToGlobal(QPoint(0, spbDisplayName->height() + 1)));
    });
    connect(spbWatchword, &QToolButton::clicked, this, &TMainForm::spbWatchwordClick);
    // The lines are cut to the work area's width: a new width cuts them anew.
    pnlWorkArea->installEventFilter(new TEventHook(QEvent::Resize, [this] { RefreshMyInfo(); }, pnlWorkArea));
    // Releasing a mouse button on the head picture triggers actPersonalSet when the form has an
    // action by that name. Without one, the click does nothing.
    imgHead->installEventFilter(new TEventHook(QEvent::MouseButtonRelease, [this] {
        if (QAction* personal = findChild<QAction*>(QStringLiteral("actPersonalSet")))
            personal->trigger();
    }, imgHead));
}

// Only records the choice for the next login; nothing goes to the server. RefreshLoginOptions then
// shows the stored state and message.
void TMainForm::miLoginStateClick(uint8_t state, const QString& leaveMessage)
{
    FLoginState = state;
    FLeaveMessage = leaveMessage;
    RefreshLoginOptions();
}

void TMainForm::ChangeMyState(uint8_t state, const QString& text)
{
    // The engine sends only while logged in and connected; the display
    // follows the server's echo of the own record.
    QuorvixClient->ChangeMyState(state, text);
    CheckStateActions();  // a click must not leave its own check behind
}

namespace {

// The away-text box; answer receives the trimmed, non-empty text.
QWidget* AskOtherState(QWidget* owner, TColor color, const std::function<void(const QString&)>& answer)
{
    // Opens the input box with a title, a prompt, empty start text and 16. The callback trims the
    // answer and drops it when blank: "  lunch " sends "lunch", and "   " sends nothing. The box
    // is returned so the caller can remember it.
    TMyInputBoxForm* box = MyInputBox(QStringLiteral("其它状态"), QStringLiteral("请输入离开状态说明文字"), QString(), 16,
                                      [answer](const QString& text) {
                                          const QString t = text.trimmed();
                                          if (!t.isEmpty())
                                              answer(t);
                                      },
                                      owner);
    box->setObjectName(QStringLiteral("OtherStateBox"));
    // Sixteen CP936 bytes (eight Chinese characters), as the status text goes out.
    LimitAnsiBytes(box->EditInput, 16);
    // The box takes the form's main colour.
    box->ChangeColor(color);
    return box;
}

}  // namespace

// While fOtherStateBox holds a box, a further click is ignored. The answer sets only the state for
// the next login.
void TMainForm::miOtherStateClick()
{
    if (fOtherStateBox)
        return;
    fOtherStateBox = AskOtherState(this, UIMainColor, [this](const QString& text) { miLoginStateClick(stLeave, text); });
}

// First takes back the check the click put on actOtherState. The answer goes out at once as a
// leave state with the typed text.
void TMainForm::actOtherStateExecute()
{
    CheckStateActions();
    if (fOtherStateBox)
        return;
    fOtherStateBox = AskOtherState(this, UIMainColor, [this](const QString& text) { ChangeMyState(stLeave, text); });
}

// Rebuilds every check from the own record. All actions are unchecked, then CheckedStateAction
// picks an object name from the logged-in flag, the state, the leave message and the (name,
// caption) pairs of the away actions. The action with that name gets checked; a name matching none
// leaves all unchecked.
void TMainForm::CheckStateActions()
{
    // Before BuildPresence has run, the actions do not exist; actOnline stands for all of them.
    if (!actOnline)
        return;
    const QList<QAction*> all{actOnline, actHidden, actOffline, actBusy, actWillBack,
                              actLeave,  actRepast, actPhone,   actMeeting, actOtherState};
    for (QAction* a : all)
        a->setChecked(false);
    // With no own record, CheckedStateAction gets false, state 0 and an empty message.
    const auto me = QuorvixClient->Myself();
    QList<QPair<QString, QString>> away;
    for (QAction* a : {actBusy, actWillBack, actLeave, actRepast, actPhone, actMeeting})
        away.append({a->objectName(), a->text()});
    const QString name =
        CheckedStateAction(me != nullptr, me ? me->State : 0, me ? me->LeaveMessage : QString(), away);
    for (QAction* a : all)
        if (a->objectName() == name)
            a->setChecked(true);
}

// Draws the icon for the index in fTrayImage, which RefreshMyInfo or UpdatePresenceControls set.
void TMainForm::ShowTrayState(TColor color)
{
    // The unread queue owns the icon while it holds entries: it flashes them.
    if (fChatHost && !fChatHost->Unread().Empty())
        return;
    TrayIcon->SetIcon(TrayStateIcon(fTrayImage, color));
}

// Redraws the own-user area from the own record. It runs on every work-area resize and returns at
// once while there is no own record. The steps are: tray icon, head picture, marks, tray hint, the
// two cut lines, the edit's text, then the checks.
void TMainForm::RefreshMyInfo()
{
    const auto me = QuorvixClient->Myself();
    if (!me)
        return;
    // Kept in fTrayImage so that ShowTrayState can redraw the icon later without the record.
    fTrayImage = TrayImageIndex(me->State, me->LeaveMessage);
    ShowTrayState();

    // Head picture; a GIF moves only when wanted and not hidden.
    const QString headFile = me->GetHeadImageFileName();
    const QString defaultHead = fProgramFolder + QStringLiteral("Images/Small/DefaultHeadImage_60.bmp");
    // When ShowHeadPicture reports false, the default bitmap from the program folder is shown
    // instead.
    if (!ShowHeadPicture(imgHead, headFile, me->HeadImageFileType == 1, ShowGIFInMailForm && me->State != stHidden))
        imgHead->setPixmap(QPixmap(defaultHead));

    // Each mark shows only for its own value. Any other value hides all three.
    const TPresenceMark mark = PresenceMark(me->State, me->LeaveMessage);
    imgHide->setVisible(mark == TPresenceMark::Hidden);
    imgLeave->setVisible(mark == TPresenceMark::Leave);
    imgBusy->setVisible(mark == TPresenceMark::Busy);

    const QString stateText = PresenceStateText(me->State, me->LeaveMessage);
    // For example, name "Ann" with state text "busy" gives "Ann [busy]". The tray hint puts the
    // window title and " - " in front.
    const QString fullLine = me->DisplayName + QStringLiteral(" [") + stateText + QLatin1Char(']');
    TrayIcon->SetHint(windowTitle() + QStringLiteral(" - ") + fullLine);
    // A blank or whitespace-only signature shows the empty-signature caption. Any other is shown
    // trimmed.
    const QString watchword = me->Watchword.trimmed().isEmpty() ? EmptyWatchwordCaption : me->Watchword.trimmed();

    const QFontMetrics nameMetrics(spbDisplayName->font());
    // The name line gets the width less 140 pixels and the signature less 120. At a width of 300,
    // that is 160 and 180 pixels. Each line is measured with its own button's font, bold for the
    // name.
    const TShortenedLine line = ShortenNameLine(me->DisplayName, stateText, WorkAreaWidth(pnlWorkArea, this) - 140,
                                                [&](const QString& s) { return nameMetrics.horizontalAdvance(s); });
    // The whole line shows as a hint only when the button shows less.
    spbDisplayName->setToolTip(line.Shortened ? fullLine : QString());
    const QFontMetrics signMetrics(spbWatchword->font());
    bool signShortened = false;
    const QString signLine =
        ShortenToWidth(watchword, WorkAreaWidth(pnlWorkArea, this) - 120,
                       [&](const QString& s) { return signMetrics.horizontalAdvance(s); }, &signShortened);
    spbWatchword->setToolTip(signShortened ? watchword : QString());
    spbDisplayName->setText(line.Line);
    spbWatchword->setText(signLine);
    // The edit gets the full untrimmed signature, not the cut line, so an edit starts from the
    // real text.
    edWatchword->setText(me->Watchword);
    CheckStateActions();
}

// Swaps the signature button for the edit frame; does nothing while logged out. selectAll makes
// the first key typed replace the old text.
void TMainForm::spbWatchwordClick()
{
    if (!QuorvixClient->LoggedIn())
        return;
    const auto me = QuorvixClient->Myself();
    spbWatchword->hide();
    edWatchword->setText(me ? me->Watchword : QString());
    shpWatchwordBorder->show();
    edWatchword->setFocus();
    edWatchword->selectAll();
}

// Ends the edit and sends the signature when it changed. Nothing is sent, and the edit gets the
// old text back, when logged out, with no own record, when the trimmed text equals the old one, or
// when it equals the empty caption. For example, old "hi" and typed " hi " trim to "hi", so
// nothing is sent.
void TMainForm::edWatchwordExit()
{
    if (shpWatchwordBorder->isHidden())
        return;  // already ended (hiding the edit takes its focus away)
    shpWatchwordBorder->hide();
    spbWatchword->show();
    TQuorvixClient& c = *QuorvixClient;
    const auto me = c.Myself();
    const QString old = me ? me->Watchword : QString();
    const QString t = edWatchword->text().trimmed();
    if (!c.LoggedIn() || !me || t == old || t == EmptyWatchwordCaption) {
        edWatchword->setText(old);
        return;
    }
    // During a reconnect countdown nothing can go out: the old line stays,
    // so the button never shows a signature the server has not got.
    if (!c.Connected()) {
        edWatchword->setText(old);
        return;
    }
    try {
        // Sends the unchanged show name with the new signature. A throw is logged to the program
        // folder's log and the old text is put back.
        c.ModifyNameAndWatchword(me->GetShowName(), t);
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("signature not sent: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        edWatchword->setText(old);
        return;
    }
    // On success, the button shows the new text at once, cut the same way as in RefreshMyInfo,
    // without waiting for the server's echo.
    const QFontMetrics metrics(spbWatchword->font());
    bool shortened = false;
    const QString shown =
        ShortenToWidth(t, WorkAreaWidth(pnlWorkArea, this) - 120,
                       [&](const QString& s) { return metrics.horizontalAdvance(s); }, &shortened);
    spbWatchword->setToolTip(shortened ? t : QString());
    spbWatchword->setText(shown);
}

// Shows the next login's choice. For stLeave the text is the leave message itself; for other
// states it is the state's name. The icon is the tray drawing for that choice in the main colour.
// Does nothing before BuildPresence.
void TMainForm::ShowLoginStateChoice()
{
    if (!spbLoginState)
        return;
    spbLoginState->setText(FLoginState == stLeave ? FLeaveMessage : StateName(FLoginState));
    spbLoginState->setIcon(TrayStateIcon(TrayImageIndex(FLoginState, FLeaveMessage), UIMainColor));
}

// Enabling follows actLogout's enabled flag, not the loggedIn argument.
void TMainForm::UpdatePresenceControls(bool loggedIn)
{
    for (QAction* a : {actOnline, actHidden, actBusy, actLeave, actWillBack, actPhone, actRepast, actMeeting,
                       actOtherState, actOffline})
        a->setEnabled(actLogout->isEnabled());
    // On logout, an open signature edit is closed without sending, and the edit gets the stored
    // signature back.
    if (!loggedIn && !shpWatchwordBorder->isHidden()) {
        // The edit ends unsent: what was typed cannot reach the server now.
        shpWatchwordBorder->hide();
        spbWatchword->show();
        const auto me = QuorvixClient->Myself();
        edWatchword->setText(me ? me->Watchword : QString());
    }
    if (loggedIn) {
        RefreshMyInfo();
    } else {
        // Only the index changes here. The icon follows on the next ShowTrayState.
        fTrayImage = stOffline;
        // Hot keys act for a logged-in user only; the next login sets them again.
        if (ViewMsgHotKey)
            ViewMsgHotKey->SetEnabled(false);
        if (ScreenHotKey)
            ScreenHotKey->SetEnabled(false);
    }
    // In both cases the checks follow the own record, or clear when there is none.
    CheckStateActions();
}
