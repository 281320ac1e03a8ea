#pragma once
// The engine's model lists: entries in order of arrival, each a key and an
// object, looked up without regard to letter case. Adding under a key that is
// already present drops the old entry and appends the new one at the end.
// Objects are shared so that a view holding a record never sees it freed.
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class TKeyedList {
public:
    using Ptr = std::shared_ptr<T>;
    struct Entry {
        QString Key;
        Ptr Object;
    };

    int Count() const { return int(fEntries.size()); }
    bool IsEmpty() const { return fEntries.empty(); }
    const Entry& operator[](int index) const { return fEntries[size_t(index)]; }
    const QString& KeyAt(int index) const { return fEntries[size_t(index)].Key; }
    const Ptr& At(int index) const { return fEntries[size_t(index)].Object; }

    bool Contains(const QString& key) const { return fIndex.contains(Fold(key)); }
    // The object under key, or null.
    Ptr Find(const QString& key) const { return fIndex.value(Fold(key)); }
    // Position of key, or -1.
    int IndexOf(const QString& key) const {
        if (!Contains(key))
            return -1;
        const QString folded = Fold(key);
        for (size_t i = 0; i < fEntries.size(); ++i)
            if (Fold(fEntries[i].Key) == folded)
                return int(i);
        return -1;
    }

    // Appends object under key; an entry already under that key is removed first.
    void Add(const QString& key, Ptr object) {
        QString folded = Fold(key);
        auto it = fIndex.find(folded);
        if (it != fIndex.end()) {
            fIndex.erase(it);
            for (size_t i = 0; i < fEntries.size(); ++i)
                if (Fold(fEntries[i].Key) == folded) {
                    fEntries.erase(fEntries.begin() + std::ptrdiff_t(i));
                    break;
                }
        }
        fIndex.insert(std::move(folded), object);
        fEntries.push_back(Entry{key, std::move(object)});
    }
    // Room for count entries in all, so a long list fills without regrowing.
    void Reserve(int count) {
        fEntries.reserve(size_t(count));
        fIndex.reserve(count);
    }
    // Removes the entry under key and returns its object (null when absent).
    Ptr Remove(const QString& key) {
        const int i = IndexOf(key);
        if (i < 0)
            return nullptr;
        return Delete(i);
    }
    Ptr Delete(int index) {
        Ptr object = std::move(fEntries[size_t(index)].Object);
        fIndex.remove(Fold(fEntries[size_t(index)].Key));
        fEntries.erase(fEntries.begin() + index);
        return object;
    }
    // Removes the count oldest entries in one step.
    void DeleteFirst(int count) {
        count = std::min(count, Count());
        if (count <= 0)
            return;
        for (int i = 0; i < count; ++i)
            fIndex.remove(Fold(fEntries[size_t(i)].Key));
        fEntries.erase(fEntries.begin(), fEntries.begin() + count);
    }
    void Clear() {
        fEntries.clear();
        fIndex.clear();
    }
    QStringList Keys() const {
        QStringList keys;
        for (const Entry& e : fEntries)
            keys << e.Key;
        return keys;
    }

    typename std::vector<Entry>::const_iterator begin() const { return fEntries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return fEntries.end(); }

private:
    static QString Fold(const QString& key) { return key.toCaseFolded(); }

    std::vector<Entry> fEntries;
    QHash<QString, Ptr> fIndex;
};
