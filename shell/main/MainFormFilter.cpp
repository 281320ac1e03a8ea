// The contact filter box. A keyword prunes the earlier results and adds the
// matching friends, strangers and blacklisted contacts. The pass runs in
// short slices on a timer, so typing stays smooth over thousands of
// contacts; a newer keyword replaces the running pass.
#include "MainForm.h"
#include "shell/main/ContactTexts.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "suite/config/UserSettings.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"

#include "ui/controls/QuorvixNavigater.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <vector>

namespace {

void SetHintColour(QLineEdit* box, bool hint)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, hint ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
    box->setPalette(palette);
}
}  // namespace

bool TMainForm::FilterPassRunning() const { return fFilterPass != nullptr; }

void TMainForm::edFilterKeywordEnter()
{
    if (TrimBlanksAndControls(edFilterKeyword->text()) == kFilterHint)
        edFilterKeyword->clear();
    SetHintColour(edFilterKeyword, false);
}

void TMainForm::edFilterKeywordExit()
{
    if (!TrimBlanksAndControls(edFilterKeyword->text()).isEmpty())
        return;  // a keyword keeps its results shown
    const QSignalBlocker quiet(edFilterKeyword);
    edFilterKeyword->setText(kFilterHint);
    SetHintColour(edFilterKeyword, true);
}

void TMainForm::CancelFilter()
{
    if (!edFilterKeyword)
        return;
    edFilterKeyword->setText(kFilterHint);  // leaves search mode through the change handler
    SetHintColour(edFilterKeyword, true);
    if (edFilterKeyword->hasFocus())
        navForContacters->setFocus();
}

void TMainForm::edFilterKeywordChange()
{
    const QString k = TrimBlanksAndControls(edFilterKeyword->text());
    if (k.isEmpty() || k == kFilterHint) {
        fFilterPass.reset();
        fFilterTimer.stop();
        if (Searching) {
            ShowSearchGroup(false);
            Searching = false;
            UpdateGroupCaptions();
        }
        return;
    }
    if (!Searching) {
        ShowSearchGroup(true);
        Searching = true;
    }
    if (k.compare(LastFilterKeyword, Qt::CaseInsensitive) == 0)
        return;  // a change of letter case starts no new pass
    LastFilterKeyword = k;
    fFilterPass = std::make_unique<TFilterPass>();
    fFilterPass->Keyword = k;
    fFilterPass->Upper = AsciiUpper(k);
    SearchListView->FlashCaptionOnOnline = false;
    fFilterTimer.start();
}

namespace {
// Reading the clock costs about as much as testing a contact: look at it
// once per this many contacts.
constexpr int kClockEvery = 32;
}  // namespace

void TMainForm::FilterStep()
{
    if (!fFilterPass) {
        fFilterTimer.stop();
        return;
    }
    TFilterPass& pass = *fFilterPass;
    TQuorvixClient& c = *QuorvixClient;
    TContactModel& m = c.Model();
    const bool enterprise = c.ServerMode() == 1;
    const auto own = c.LoginedUser();
    auto& items = SearchListView->Items();
    // The results of a slice are sorted into the list once, as it ends.
    struct TBatch {
        TQuorvixContacterListView* View;
        explicit TBatch(TQuorvixContacterListView* v) : View(v) { View->BeginUpdate(); }
        ~TBatch() { View->EndUpdate(); }
    } batch(SearchListView);
    QElapsedTimer slice;
    slice.start();
    int tested = 0;
    const auto sliceOver = [&] { return ++tested % kClockEvery == 0 && slice.nsecsElapsed() >= FilterSliceNs; };
    if (pass.Phase == 0) {
        // The rows from Index on are tested until the slice ends, and the
        // failing ones go in one sweep (deleting one by one renumbers the
        // rest each time).
        const int first = pass.Index;
        std::vector<char> drop;
        int i = first;
        for (; i < items.Count() && !(i > first && sliceOver()); ++i) {
            const auto* user = static_cast<const TQuorvixUser*>(items.GetObject(i)->Data.get());
            drop.push_back(!user || !fSearchCache.MatchesFor(user, user->LoginName, user->ShowName(), user->Watchword,
                                                              pass.Upper, true));
        }
        int row = 0;
        const int dropped = items.DeleteIf([&](const TQuorvixContacterListItem*) {
            const int at = row++ - first;
            return at >= 0 && at < int(drop.size()) && drop[size_t(at)];
        });
        pass.Index = i - dropped;
        if (pass.Index < items.Count())
            return;
        pass.Phase = 1;
        pass.Index = 0;
    }
    for (;;) {
        const TKeyedList<TQuorvixUser>* list = pass.Phase == 1 ? &m.Friends : pass.Phase == 2 ? &m.Strangers : &m.Blacklist;
        if (pass.Phase > 3 || (pass.Phase > 1 && enterprise)) {
            fFilterPass.reset();
            fFilterTimer.stop();
            UpdateGroupCaptions();
            SearchListView->FlashCaptionOnOnline = UserConfig->HintAndSound.FlashCaptionOnOnline;
            return;
        }
        for (; pass.Index < list->Count(); ++pass.Index) {
            if (sliceOver())
                return;
            const auto& user = list->At(pass.Index);
            if (!fSearchCache.MatchesAt(pass.Phase - 1, pass.Index, user->LoginName, user->ShowName(), user->Watchword,
                                        pass.Upper, false))
                continue;
            if (pass.Phase == 1 && !enterprise && own && user->LoginName.compare(own->LoginName, Qt::CaseInsensitive) == 0)
                continue;
            // Add gives the row already listed: one lookup, and only a new row is filled.
            const int rows = items.Count();
            const int row = items.Add(user->LoginName);
            if (items.Count() > rows)
                FillContactItem(items.GetObject(row), user, false, false);
        }
        ++pass.Phase;
        pass.Index = 0;
    }
}
