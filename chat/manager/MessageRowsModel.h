#pragma once
// The rows of the message manager's list: the store's result rows as they
// came, shown through a model so that a search with many matches costs one
// vector, not one widget item per row.
#include "chat/history/HistoryResults.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <vector>

enum TManagerNodeKind { nkFolder = 0, nkContact = 1, nkTeam = 2, nkSystem = 3, nkSearch = 4 };

struct TManagerRow {
    int Kind = nkContact;  // nkContact, nkTeam or nkSystem
    TMessageSearchResult Message;
    TSystemMessageSearchResult System;
};

class TMessageRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { ColSender, ColDate, ColTime, ColContent, ColCount };
    // caption: the sender column's text for a login.
    explicit TMessageRowsModel(std::function<QString(const QString&)> caption, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetMessages(int kind, std::vector<TMessageSearchResult> rows);
    // Search results: team rows where TeamID is above 0, else contact rows.
    void SetSearchResults(std::vector<TMessageSearchResult> rows);
    void SetSystemMessages(std::vector<TSystemMessageSearchResult> rows);
    void Clear();
    void RemoveRow(int row);
    const TManagerRow& Row(int row) const { return fRows[size_t(row)]; }
    // The texts the columns show.
    QString Caption(int row) const;
    QString Content(int row) const;

private:
    std::function<QString(const QString&)> fCaption;
    mutable QHash<QString, QString> fCaptions;
    std::vector<TManagerRow> fRows;
};
