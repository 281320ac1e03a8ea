#pragma once
// The order of contacts in a list or a department: higher state rank first,
// then named contacts before unnamed ones, then by name in the user's locale
// (case-sensitive). One collator per view, so a comparison allocates nothing.
#include <QCollator>
#include <QString>

struct TContactSortKey {
    int Rank = 0;
    bool Unnamed = false;  // no display name: sorted by login after the named ones
    QString Text;
};

class TContactOrder {
public:
    TContactOrder();

    // Key of a contact from its rank, display name and login.
    static TContactSortKey MakeKey(int rank, const QString& displayName, const QString& loginName);

    // True when a goes strictly before b.
    bool Less(const TContactSortKey& a, const TContactSortKey& b) const;

    // Index in [first, last) of the first element that b is not Less than for
    // key, i.e. where key goes after every element equal to it. keyAt(i) gives
    // the key of element i; the range must be in order.
    template <typename KeyAt>
    int UpperBound(const TContactSortKey& key, int first, int last, KeyAt keyAt) const
    {
        while (first < last) {
            const int mid = first + (last - first) / 2;
            if (Less(key, keyAt(mid)))
                last = mid;
            else
                first = mid + 1;
        }
        return first;
    }

private:
    QCollator m_collator;
};
