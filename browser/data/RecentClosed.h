#pragma once
// Recently closed pages, newest first, at most twenty: what the reopen menu
// lists and "Extensions/Recently" keeps across starts (lines "caption -@- address").
#include <QString>
#include <QStringList>

#include <vector>

struct TRecentClosedItem {
    QString Caption;
    QString Address;
};

class TRecentClosedList {
public:
    static constexpr int kMax = 20;
    static inline const QString kSeparator = QStringLiteral(" -@- ");

    // The title, or its first 20 bytes and "..." when it is longer than 40 bytes.
    static QString CaptionFor(const QString& title);

    // Ignored for "about:blank". The same page (caption and address) closed
    // again moves to the top; a page with the same caption but another
    // address is a page of its own.
    void Add(const QString& title, const QString& address);
    void RemoveAt(int index);
    void Clear() { fItems.clear(); }

    const std::vector<TRecentClosedItem>& Items() const { return fItems; }
    QStringList Lines() const;

    // Reads the file's lines from the last to the first, so the list ends in
    // the file's order; a missing or unreadable file leaves the list as it is.
    void LoadFile(const QString& fileName);
    bool SaveFile(const QString& fileName) const;

private:
    std::vector<TRecentClosedItem> fItems;
};
