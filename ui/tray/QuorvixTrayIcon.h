#pragma once
// The tray icon: QSystemTrayIcon where a notification area exists, and the
// same state kept here in any case, so that a program on the offscreen
// platform (tests) or a desktop without a tray host still knows whether its
// icon is "visible", what it shows and what it says.
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <optional>

class QMenu;
class QSystemTrayIcon;

class TQuorvixTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TQuorvixTrayIcon(QObject* parent = nullptr);
    ~TQuorvixTrayIcon() override;

    // Whether the desktop can show tray icons at all. The offscreen platform
    // counts as one (nothing is drawn, the state is kept).
    static bool HostAvailable();
    // Tests stand for a desktop without a tray host (nullopt: ask the desktop).
    static void OverrideHostAvailable(std::optional<bool> available);

    bool Visible() const { return fVisible; }
    void SetVisible(bool visible);
    const QIcon& Icon() const { return fIcon; }
    void SetIcon(const QIcon& icon);
    const QString& Hint() const { return fHint; }
    void SetHint(const QString& hint);
    void SetPopupMenu(QMenu* menu);
    QMenu* PopupMenu() const { return fMenu; }

    // Where the icon sits on the screen; an empty rectangle when unknown.
    QRect Geometry() const;

    // What the user did with the icon; tests raise them with Click() and DoubleClick().
    void Click() { emit Clicked(); }
    void DoubleClick() { emit DoubleClicked(); }

signals:
    void Clicked();
    void DoubleClicked();
    void ContextMenuRequested(const QPoint& globalPos);

private:
    void Sync();

    QSystemTrayIcon* fTray = nullptr;  // only where the platform has a tray
    QMenu* fMenu = nullptr;
    QIcon fIcon;
    QString fHint;
    bool fVisible = false;
};
