/*
 * Holds one flat vector of manager rows and serves it to a view as four columns: sender, date,
 * time and content. Each row is either a chat message or a system message, and Kind says which
 * half of the row is filled. The three Set methods replace the whole vector between begin and end
 * reset, and RemoveRow drops one row with remove notifications. Sender captions come from the
 * callback given at construction and are cached per login until Clear.
 */
#include "chat/manager/MessageRowsModel.h"

#include "chat/manager/ManagerHtml.h"

TMessageRowsModel::TMessageRowsModel(std::function<QString(const QString&)> caption, QObject* parent)
    : QAbstractTableModel(parent), fCaption(std::move(caption))
{
}

int TMessageRowsModel::rowCount(const QModelIndex& parent) const
{
    // A table model: only the invisible root has children.
    return parent.isValid() ? 0 : int(fRows.size());
}

int TMessageRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

// System rows show a fixed caption. Other rows ask the construction callback once per login and
// keep the answer in the mutable cache. Later pages with the same sender then reuse it until Clear
// empties the cache. With no callback, the login itself is the caption.
QString TMessageRowsModel::Caption(int row) const
{
    const TManagerRow& r = fRows[size_t(row)];
    if (r.Kind == nkSystem)
        return QStringLiteral("系统管理员");
    const QString& login = r.Message.Sender;
    auto it = fCaptions.constFind(login);
    if (it == fCaptions.constEnd())
        it = fCaptions.insert(login, fCaption ? fCaption(login) : login);
    return *it;
}

QString TMessageRowsModel::Content(int row) const
{
    const TManagerRow& r = fRows[size_t(row)];
    if (r.Kind == nkSystem)
        return (r.System.MessageType != 0 ? QStringLiteral("系统广告：") : QStringLiteral("系统广播：")) + r.System.Title;
    return ManagerHtml::PlainPictureTags(r.Message.Message);
}

QVariant TMessageRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(fRows.size()))
        return {};
    // Display and tooltip roles give the same text, so a truncated cell shows in full on hover.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const TManagerRow& r = fRows[size_t(index.row())];
    // The timestamp comes from whichever half of the row Kind selects.
    const double when = r.Kind == nkSystem ? r.System.SendDateTime : r.Message.SendDateTime;
    switch (index.column()) {
    case ColSender: return Caption(index.row());
    case ColDate: return ManagerHtml::DateText(when);
    case ColTime: return ManagerHtml::TimeText(when);
    case ColContent: return Content(index.row());
    default: return {};
    }
}

QVariant TMessageRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"联系人", "日期", "时间", "内容"};
    // Sections outside 0..ColCount-1 get an empty variant rather than reading past the names
    // table.
    return section >= 0 && section < ColCount ? QString::fromUtf8(names[section]) : QVariant();
}

// Every row gets the one kind passed in, since a page comes from a single contact or team node.
void TMessageRowsModel::SetMessages(int kind, std::vector<TMessageSearchResult> rows)
{
    beginResetModel();
    fRows.clear();
    fRows.reserve(rows.size());
    for (auto& m : rows) {
        TManagerRow r;
        r.Kind = kind;
        r.Message = std::move(m);
        fRows.push_back(std::move(r));
    }
    endResetModel();
}

void TMessageRowsModel::SetSearchResults(std::vector<TMessageSearchResult> rows)
{
    beginResetModel();
    fRows.clear();
    fRows.reserve(rows.size());
    for (auto& m : rows) {
        TManagerRow r;
        // For example, TeamID 5 gives a team row, while 0 or -1 gives a contact row.
        r.Kind = m.TeamID > 0 ? nkTeam : nkContact;
        r.Message = std::move(m);
        fRows.push_back(std::move(r));
    }
    endResetModel();
}

void TMessageRowsModel::SetSystemMessages(std::vector<TSystemMessageSearchResult> rows)
{
    beginResetModel();
    fRows.clear();
    fRows.reserve(rows.size());
    for (auto& s : rows) {
        TManagerRow r;
        r.Kind = nkSystem;
        r.System = std::move(s);
        fRows.push_back(std::move(r));
    }
    endResetModel();
}

void TMessageRowsModel::Clear()
{
    beginResetModel();
    fRows.clear();
    // Only Clear drops the caption cache; the Set methods keep it.
    fCaptions.clear();
    endResetModel();
}

void TMessageRowsModel::RemoveRow(int row)
{
    // Out-of-range rows are ignored, so callers may pass an index without checking it.
    if (row < 0 || row >= int(fRows.size()))
        return;
    beginRemoveRows({}, row, row);
    fRows.erase(fRows.begin() + row);
    endRemoveRows();
}
