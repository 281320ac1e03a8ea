#pragma once
// A stack of group header bars, each with a content area; only the active
// group's area shows, between the bars above it (stacked from the top) and
// the bars below it (stacked at the bottom).
#include "ui/controls/Panel.h"
#include "ui/graphics/QuorvixUIColor.h"

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class QScrollArea;
class TQuorvixNavBar;
class TQuorvixNavigater;

// The group captions; the object of each is its content area, where the
// application places that group's control.
class TQuorvixNavGroups {
public:
    explicit TQuorvixNavGroups(TQuorvixNavigater* owner) : fOwner(owner) {}
    ~TQuorvixNavGroups();

    int Add(const QString& caption);
    void Insert(int index, const QString& caption);
    void Delete(int index);
    void Clear();
    QString Get(int index) const;
    void Put(int index, const QString& caption);
    int Count() const { return int(fBars.size()); }
    QScrollArea* Object(int index) const { return fAreas[index]; }
    TQuorvixNavBar* Bar(int index) const { return fBars[index]; }
    // Ignores letter case; -1 when not found.
    int IndexOf(const QString& caption) const;
    void Assign(const QStringList& captions);

private:
    TQuorvixNavigater* fOwner;
    std::vector<TQuorvixNavBar*> fBars;
    std::vector<QScrollArea*> fAreas;
};

class TQuorvixNavigater : public TPanel, public IQuorvixUIColor {
    Q_OBJECT
public:
    enum TSlice { slLeft, slMiddle, slRight };

    explicit TQuorvixNavigater(QWidget* parent = nullptr);
    ~TQuorvixNavigater() override;

    TQuorvixNavGroups& Groups() { return fGroups; }
    int ActiveGroupIndex() const { return fActive; }
    // Clamped to -1 .. count - 1; fires OnActiveGroupIndexChanged even when unchanged.
    void SetActiveGroupIndex(int index);
    std::function<void(QObject* sender)> OnActiveGroupIndexChanged;

    const QImage& Picture(int state, TSlice slice) const { return fPictures[state][slice]; }
    void SetPicture(int state, TSlice slice, const QImage& picture);
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool v) { fTransparent = v; }

    void ChangeColor(TColor color) override;
    void BeginUpdate() { fLocked = true; }
    void EndUpdate();
    std::vector<TQuorvixNavBar*> GetGroupObjects() const;
    void LayoutGroups();

    // Called by the groups and bars when they change.
    void GroupsChanged();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    TQuorvixNavGroups fGroups;
    int fActive = 0;
    bool fLocked = false;
    bool fTransparent = true;
    QImage fPictures[3][3];
};
