#pragma once
// The Items adapter of the contact list view: rows by index, keyed by login.
#include <QString>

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
    void Clear();
    int IndexOf(const QString& loginName) const;
    // The row with this login, nullptr when none.
    TQuorvixContacterListItem* Find(const QString& loginName) const;

private:
    TQuorvixContacterListView* m_view;
};
