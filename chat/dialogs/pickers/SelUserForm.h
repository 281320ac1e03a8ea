#pragma once
// "选择用户": the check-box tree of the user's groups and friends that the
// team windows dock to their right edge. It never stands alone: its host
// creates it, moves it along and frees it; the user cannot close it.
#include "ui/contacts/TreeImages.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QStringList>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class IDialogHost;

class TSelUserForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TSelUserForm(IDialogHost& host, QWidget* dockTo);

    // The logins of all checked contacts, in tree order.
    QStringList GetSelectedLogins() const;
    // Checks the given contacts; strangers known to the engine go under a
    // strangers node. A group all of whose contacts are checked is checked.
    void PreselectLogins(const QStringList& logins);
    // Follows the host's right edge (call on every move of the host).
    void Dock();

    std::function<void(TSelUserForm*)> OnSelectionChanged;
    QTreeWidget* tvUsers = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    QTreeWidgetItem* AddContact(QTreeWidgetItem* parent, const QString& login, bool first);
    void Changed();

    IDialogHost& fHost;
    TTreeImages fTreeImages;
    QWidget* fDockTo;
    bool fUpdating = false;
};
