#include "HistoryIndex.h"

void THistoryIndex::Load(const std::vector<THistoryRec>& rows)
{
    Clear();
    Merge(rows);
}

void THistoryIndex::Merge(const std::vector<THistoryRec>& visits)
{
    for (const THistoryRec& v : visits) {
        const auto known = fByUrl.find(v.URL);
        if (known != fByUrl.end()) {
            known.value()->Title = v.Title;
            fItems.splice(fItems.end(), fItems, known.value());
            continue;
        }
        fItems.push_back({v.URL, v.Title});
        fByUrl.insert(v.URL, std::prev(fItems.end()));
    }
}

void THistoryIndex::Clear()
{
    fByUrl.clear();
    fItems.clear();
}

QString THistoryIndex::Title(const QString& url) const
{
    const auto it = fByUrl.constFind(url);
    return it == fByUrl.constEnd() ? QString() : it.value()->Title;
}

QStringList THistoryIndex::NewestFirst() const
{
    QStringList urls;
    urls.reserve(qsizetype(fItems.size()));
    for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
        urls << it->Url;
    return urls;
}
