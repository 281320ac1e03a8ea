#pragma once
// The Items adapter of the contact list view: rows by index, keyed by login.
#include <QString>
#include <functional>
#include <memory>

class TQuorvixContacterListView;
class TQuorvixContacterListItem;

class TQuorvixContacterListItems {
public:
    explicit TQuorvixContacterListItems(TQuorvixContacterListView* view) : m_view(view) {}

    int Count() const;
    QString Get(int index) const;
    TQuorvixContacterListItem* GetObject(int index) const;
    void Put(int, const QString&) {}
    // Appends a row for the login; a login already listed (any letter case)
    // gives the index of its row, so the caller updates that row.
    int Add(const QString& loginName);
    int Insert(int, const QString& loginName) { return Add(loginName); }
    void Move(int cur, int to);
    void Delete(int index);
    // Deletes every row drop says yes to, in one pass over the list; gives
    // the number deleted.
    int DeleteIf(const std::function<bool(const TQuorvixContacterListItem*)>& drop);
    void Clear();
    int IndexOf(const QString& loginName) const;
    // The row with this login, nullptr when none.
    TQuorvixContacterListItem* Find(const QString& loginName) const;

private:
    // A row taken out of the list leaves the online count and the hover.
    void Dispose(std::unique_ptr<TQuorvixContacterListItem> item);

    TQuorvixContacterListView* m_view;
};
