// The contact filter box. A keyword prunes the earlier results and adds the
// matching friends, strangers and blacklisted contacts. The pass runs in
// short slices on a timer, so typing stays smooth over thousands of
// contacts; a newer keyword replaces the running pass.
#include "MainForm.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "shell/config/UserSettings.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"

#include "ui/controls/QuorvixNavigater.h"

#include <QElapsedTimer>
#include <QLineEdit>

namespace {
const QString kHint = QStringLiteral("查找联系人...");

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
    if (TrimBlanksAndControls(edFilterKeyword->text()) == kHint)
        edFilterKeyword->clear();
    SetHintColour(edFilterKeyword, false);
}

void TMainForm::edFilterKeywordExit()
{
    if (!TrimBlanksAndControls(edFilterKeyword->text()).isEmpty())
        return;  // a keyword keeps its results shown
    const QSignalBlocker quiet(edFilterKeyword);
    edFilterKeyword->setText(kHint);
    SetHintColour(edFilterKeyword, true);
}

void TMainForm::CancelFilter()
{
    if (!edFilterKeyword)
        return;
    edFilterKeyword->setText(kHint);  // leaves search mode through the change handler
    SetHintColour(edFilterKeyword, true);
    if (edFilterKeyword->hasFocus())
        navForContacters->setFocus();
}

void TMainForm::edFilterKeywordChange()
{
    const QString k = TrimBlanksAndControls(edFilterKeyword->text());
    if (k.isEmpty() || k == kHint) {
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
    fFilterPass->Index = SearchListView->Items().Count() - 1;
    SearchListView->FlashCaptionOnOnline = false;
    fFilterTimer.start();
}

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
    while (slice.nsecsElapsed() < FilterSliceNs) {
        if (pass.Phase == 0) {
            if (pass.Index < 0) {
                pass.Phase = 1;
                pass.Index = 0;
                continue;
            }
            const int i = std::min(pass.Index--, items.Count() - 1);
            if (i < 0)
                continue;
            TQuorvixContacterListItem* item = items.GetObject(i);
            const auto user = std::static_pointer_cast<TQuorvixUser>(item->Data);
            const bool keep = user && fSearchCache.Get(user->LoginName, user->GetShowName(), user->Watchword)
                                          .Matches(pass.Upper, true);
            if (!keep)
                items.Delete(i);
            continue;
        }
        const TKeyedList<TQuorvixUser>* list = pass.Phase == 1 ? &m.Friends : pass.Phase == 2 ? &m.Strangers : &m.Blacklist;
        if (pass.Phase > 3 || (pass.Phase > 1 && enterprise)) {
            fFilterPass.reset();
            fFilterTimer.stop();
            UpdateGroupCaptions();
            SearchListView->FlashCaptionOnOnline = UserConfig->HintAndSound.FlashCaptionOnOnline;
            return;
        }
        if (pass.Index >= list->Count()) {
            ++pass.Phase;
            pass.Index = 0;
            continue;
        }
        const auto& user = list->At(pass.Index++);
        if (pass.Phase == 1 && !enterprise && own && user->LoginName.compare(own->LoginName, Qt::CaseInsensitive) == 0)
            continue;
        if (!fSearchCache.Get(user->LoginName, user->GetShowName(), user->Watchword).Matches(pass.Upper, false))
            continue;
        if (items.IndexOf(user->LoginName) >= 0)
            continue;
        items.Add(user->LoginName);
        FillContactItem(items.Find(user->LoginName), user, false, false);
    }
}
