#pragma once
// A process-wide list of the open windows of one kind, in creation order.
// Several messengers may live in one process (tests), so lookups take the
// host whose windows they search.
#include "chat/dialogs/common/DialogCommon.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

class IDialogHost;

template <class TForm>
class TFormRegistry {
public:
    void Add(TForm* form) { fForms.push_back(form); }
    void Remove(TForm* form) { std::erase(fForms, form); }
    const std::vector<TForm*>& Forms() const { return fForms; }

    // The first open window of the host that matches, or null.
    TForm* Find(IDialogHost* host, const std::function<bool(TForm*)>& match) const
    {
        for (TForm* f : fForms)
            if (&f->Host() == host && match(f))
                return f;
        return nullptr;
    }
    // The window of the host last added, or null.
    TForm* Last(IDialogHost* host) const
    {
        for (auto it = fForms.rbegin(); it != fForms.rend(); ++it)
            if (&(*it)->Host() == host)
                return *it;
        return nullptr;
    }
    int Count(IDialogHost* host) const
    {
        return int(std::count_if(fForms.begin(), fForms.end(), [host](TForm* f) { return &f->Host() == host; }));
    }

private:
    std::vector<TForm*> fForms;
};

// The one registry of each form class, made on first use.
template <class TForm>
TFormRegistry<TForm>& FormRegistry()
{
    static TFormRegistry<TForm> registry;
    return registry;
}

// The one open window of a form class per dialog host, made on first use.
template <class TForm>
QHash<IDialogHost*, QPointer<TForm>>& OpenWindows()
{
    static QHash<IDialogHost*, QPointer<TForm>> windows;
    return windows;
}

// A new form of its class for the host, cascaded below the host's last one.
template <class TForm>
TForm* NewPlacedForm(IDialogHost& host)
{
    TForm* previous = FormRegistry<TForm>().Last(&host);
    auto* form = new TForm(host);
    PlaceCascaded(previous, form);
    return form;
}
