// The address box's dress (flat look with the XP theme's colours, the
// secure-site colour, the grey search hint), its context menu, the help
// entries of the main menu and the default-browser check at start.
#include "Navigation.h"

#include "DefaultForm.h"
#include "browser/data/DefaultBrowser.h"
#include "browser/main/MainFrm.h"
#include "platform/AnsiText.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace {

// UpdateSecureColor uses this as the background of both the edit and the box when
// AddressRules::IsSecureSiteText accepts the text, and fLoadColor otherwise.
const QColor kSecureSiteBG(255, 255, 225);  // clInfoBk
// Text colour of both the combo box and its line edit, set once in BuildExtras.
const QColor kBoxText(56, 99, 130);         // 8545080

// Flat box: a white frame, a white drop button and a green arrow.
class TAddressBoxStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Only the combo-box control is drawn here, and every other control goes to the wrapped style.
    // Painting runs in this order: base fill, white arrow area, a white divider on the arrow's
    // left edge, a one-pixel grey frame, then an antialiased triangle centred in the arrow rect.
    // The painter is saved and restored so the pen and brush changes don't reach later drawing.
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override
    {
        if (cc != CC_ComboBox) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        const QRect r = opt->rect;
        p->save();
        p->fillRect(r, opt->palette.base());
        const QRect button = subControlRect(cc, opt, SC_ComboBoxArrow, w);
        p->fillRect(button, Qt::white);
        p->setPen(Qt::white);
        p->drawLine(button.topLeft(), button.bottomLeft());
        p->setPen(QColor(200, 205, 212));
        // adjusted(0,0,-1,-1) keeps the right and bottom frame lines inside the rect; without it
        // they would fall one pixel outside and be clipped.
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0, 128, 0));
        const QPointF c = QRectF(button).center();
        // Downward triangle: with the arrow rect centred at (10,11) the points are (6,9), (14,9)
        // and (10,14), which is 8 px wide and 5 px tall.
        p->drawPolygon(QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 3)}));
        p->restore();
    }
};

// Resizes of the box move the hint.
class TResizeWatcher : public QObject {
public:
    TResizeWatcher(QObject* parent, std::function<void()> onResize) : QObject(parent), fOnResize(std::move(onResize)) {}

protected:
    // Runs the callback on every Resize event of the watched object and returns the base result,
    // so the box still gets and handles its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fOnResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> fOnResize;
};

// True only when the clipboard holds non-empty text; missing mime data counts as empty. Both paste
// entries of the address menu are enabled from this.
bool ClipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

}  // namespace

// Expects fMain->cbURL to be an editable combo box, since its line edit is used unchecked, and
// expects pmMainMenu and btnGo to exist already. Styles the box, adds the search hint, builds the
// address menu, the copy button and the help entries, then brings colour and hint in line with the
// text already shown.
void TGXNavigation::BuildExtras()
{
    QComboBox* box = fMain->cbURL;
    QLineEdit* edit = box->lineEdit();
    // The style is parented to the box so it is deleted with it, because QWidget::setStyle does
    // not take ownership.
    auto* style = new TAddressBoxStyle;
    style->setParent(box);
    box->setStyle(style);
    box->setFixedHeight(22);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    box->setFont(font);
    // The box and its edit get the same palette; afterwards UpdateSecureColor changes only their
    // Base colour.
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, kBoxText);
    box->setPalette(pal);
    edit->setPalette(pal);
    // fLoadColor is the non-secure background that UpdateSecureColor falls back to.
    fLoadColor = Qt::white;

    // The hint is a child of the box laid over the edit's text area; it ignores the mouse so
    // clicks reach the edit below it.
    pnlSearchHint = new QLabel(QStringLiteral("键入内容直接进行搜索"), box);
    pnlSearchHint->setObjectName(QStringLiteral("pnlSearchHint"));
    pnlSearchHint->setStyleSheet(QStringLiteral("color: rgb(160,160,160); background: transparent;"));
    pnlSearchHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // adjustSize fixes the label's width now, and UpdateSearchHint reads that width both to test
    // the fit and to place the label.
    pnlSearchHint->adjustSize();
    // The watcher is owned by this object, not the box; each resize of the box places or hides the
    // hint again.
    box->installEventFilter(new TResizeWatcher(this, [this] { UpdateSearchHint(); }));
    // Every text change re-checks the secure colour and asks AddressRules::SearchHintFits again
    // whether the hint may stay.
    connect(box, &QComboBox::editTextChanged, this, [this] {
        UpdateSecureColor();
        UpdateSearchHint();
    });

    // The context menu of the box's edit.
    pmAddress = new QMenu(fMain);
    pmAddress->setObjectName(QStringLiteral("pmAddress"));
    auto add = [this](const QString& caption, std::function<void()> run) {
        QAction* a = pmAddress->addAction(caption);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    // Pastes at the cursor, then navigates only if the box's whole text is non-blank after the
    // paste.
    acPasteAndGo = add(QStringLiteral("粘贴并访问(&O)"), [this, edit] {
        edit->paste();
        if (!fMain->cbURL->currentText().trimmed().isEmpty())
            Go();
    });
    // The copy button below runs this action too, so the whole address ends up copied and left
    // selected.
    acSelectAllCopy = add(QStringLiteral("全选并复制"), [edit] {
        edit->selectAll();
        edit->copy();
    });
    pmAddress->addSeparator();
    acUndo = add(QStringLiteral("撤销(&U)"), [edit] { edit->undo(); });
    pmAddress->addSeparator();
    acCut = add(QStringLiteral("剪切(&T)"), [edit] { edit->cut(); });
    acCopy = add(QStringLiteral("复制(&C)"), [edit] { edit->copy(); });
    acPaste = add(QStringLiteral("粘贴(&P)"), [edit] {
        // Only into the box the user is in; the menu may outlive its focus.
        if (edit->hasFocus())
            edit->paste();
    });
    // backspace removes the selection when there is one; UpdateAddressMenu enables Delete only
    // then.
    acDelete = add(QStringLiteral("删除(&D)"), [edit] { edit->backspace(); });
    pmAddress->addSeparator();
    acSelectAll = add(QStringLiteral("全选(&A)"), [edit] { edit->selectAll(); });
    // Enabling is refreshed on aboutToShow and also just before popup, so the menu always reflects
    // the clipboard and selection of that moment.
    connect(pmAddress, &QMenu::aboutToShow, this, &TGXNavigation::UpdateAddressMenu);
    // CustomContextMenu replaces the edit's built-in menu with pmAddress, shown at the click point
    // mapped to global coordinates.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QLineEdit::customContextMenuRequested, this, [this, edit](const QPoint& at) {
        UpdateAddressMenu();
        pmAddress->popup(edit->mapToGlobal(at));
    });

    // The button is a sibling of the box, not a child. It joins a layout only when the parent's
    // layout is a horizontal row; there it goes right after btnGo, or first if btnGo is not in
    // that row, because indexOf then gives -1.
    btnCopyAddress = new QToolButton(box->parentWidget());
    btnCopyAddress->setObjectName(QStringLiteral("btnCopyAddress"));
    btnCopyAddress->setText(QStringLiteral("复制"));
    btnCopyAddress->setToolTip(QStringLiteral("复制地址"));
    btnCopyAddress->setAutoRaise(true);
    connect(btnCopyAddress, &QToolButton::clicked, acSelectAllCopy, &QAction::trigger);
    if (auto* row = qobject_cast<QHBoxLayout*>(box->parentWidget()->layout()))
        row->insertWidget(row->indexOf(btnGo) + 1, btnCopyAddress);

    // Help entries: each address comes from HostConfig [WebHost]; none, no entry.
    pmMainMenu->addSeparator();
    // The HostConfig key is kept in the action's data and its address is read again on each click,
    // so HostConfig edits apply without a restart; an empty address opens nothing.
    auto webEntry = [this](const QString& caption, const char* key) {
        QAction* a = pmMainMenu->addAction(caption);
        a->setData(QString::fromLatin1(key));
        connect(a, &QAction::triggered, this, [this, a] {
            const QString url = WebHostAddress(a->data().toString());
            if (!url.isEmpty())
                fMain->OpenUrlInTab(url, true, true);
        });
        // fWebEntries collects these actions for the enabling pass that runs when the main menu
        // opens.
        fWebEntries << a;
        return a;
    };
    acHelp = webEntry(QStringLiteral("帮助(&H)"), "OnlineHelp");
    acBBS = webEntry(QStringLiteral("建议反馈(&S)"), "BBS");
    acOfficialWeb = webEntry(QStringLiteral("翠鸣官方网(&Y)"), "QXWEB");
    acCheckUpdate = pmMainMenu->addAction(QStringLiteral("检测新版本(&N)"), this, [this] { fMain->StartUpdateCheck(true); });
    // ShowAbout is an optional callback; without one the entry does nothing and is disabled each
    // time the menu shows.
    acAbout = pmMainMenu->addAction(QStringLiteral("关于翠鸣(&A)"), this, [this] {
        if (ShowAbout)
            ShowAbout();
    });
    // Each time the main menu opens, every web entry is enabled only while its key has a non-blank
    // address.
    connect(pmMainMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : fWebEntries)
            a->setEnabled(!WebHostAddress(a->data().toString()).isEmpty());
        acAbout->setEnabled(bool(ShowAbout));
    });

    // Initial pass for the text already in the box; UpdateSecureColor does nothing while that text
    // is empty.
    UpdateSecureColor();
    UpdateSearchHint();
}

// Reads key from the [WebHost] section of HostConfig in the program folder and trims it; a missing
// key gives an empty string, which every caller here treats as no address.
QString TGXNavigation::WebHostAddress(const QString& key) const
{
    return ReadIniString(fMain->ProgramFolder() + QStringLiteral("HostConfig"), QStringLiteral("WebHost"), key,
                         QString())
        .trimmed();
}

// Paste entries need clipboard text, Cut, Copy and Delete need a selection, and Undo follows the
// edit's undo stack.
void TGXNavigation::UpdateAddressMenu()
{
    QLineEdit* edit = fMain->cbURL->lineEdit();
    const bool clip = ClipboardHasText();
    const bool selection = edit->hasSelectedText();
    // The select-all entries are off when the selection already covers the whole text, and also
    // for an empty text, since 0 < 0 is false. Example: text "abc" with "ab" selected gives 2 < 3,
    // so they are on.
    const bool notAllSelected = edit->selectedText().size() < edit->text().size();
    acPasteAndGo->setEnabled(clip);
    acSelectAllCopy->setEnabled(notAllSelected);
    acUndo->setEnabled(edit->isUndoAvailable());
    acCut->setEnabled(selection);
    acCopy->setEnabled(selection);
    acPaste->setEnabled(clip);
    acDelete->setEnabled(selection);
    acSelectAll->setEnabled(notAllSelected);
}

// An empty text returns early and keeps the last background. Otherwise the edit and the box both
// get the secure colour or fLoadColor, so the base that TAddressBoxStyle paints from the box
// palette matches the edit.
void TGXNavigation::UpdateSecureColor()
{
    const QString text = fMain->cbURL->currentText();
    if (text.isEmpty())
        return;
    QLineEdit* edit = fMain->cbURL->lineEdit();
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, AddressRules::IsSecureSiteText(text) ? kSecureSiteBG : fLoadColor);
    edit->setPalette(pal);
    QPalette boxPal = fMain->cbURL->palette();
    boxPal.setColor(QPalette::Base, pal.color(QPalette::Base));
    fMain->cbURL->setPalette(boxPal);
}

// Hides the hint when AddressRules::SearchHintFits refuses the text for box width w and hint width
// h; otherwise it aligns the hint to the right, just left of the drop arrow, and centres it
// vertically.
void TGXNavigation::UpdateSearchHint()
{
    QComboBox* box = fMain->cbURL;
    const int w = box->width(), h = pnlSearchHint->width();
    if (!AddressRules::SearchHintFits(box->currentText(), w, h)) {
        pnlSearchHint->hide();
        return;
    }
    // The arrow width comes from the box's current style with an editable combo option, the same
    // sub-control that TAddressBoxStyle paints.
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = true;
    const int arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box).width();
    // Example: box 400 px wide, arrow 18, hint 130 gives x = 400 - 18 - 15 - 130 = 237, which
    // leaves a 15 px gap before the arrow.
    pnlSearchHint->move(w - arrow - 15 - h, (box->height() - pnlSearchHint->height()) / 2);
    pnlSearchHint->show();
    // raise keeps the label above the line edit, which is also a child of the box.
    pnlSearchHint->raise();
}

// fDefaultChecked is set before asking, so a second call, even while the asynchronous query is
// still open, returns at once.
void TGXNavigation::CheckDefaultBrowserAtStart()
{
    if (fDefaultChecked)
        return;
    fDefaultChecked = true;
    DefaultBrowser::AskIsDefaultBrowser(ProgramPath(), this, [this](std::optional<bool> answer) {
        if (!answer)
            return;  // no answer: neither a check nor a question
        const bool isDefault = *answer;
        // The menu check and the DefaultBrowserChecked signal follow the answer before the prompt
        // is decided.
        acGXDefault->setChecked(isDefault);
        emit DefaultBrowserChecked(isDefault);
        const QString config = fMain->ProgramFolder() + QStringLiteral("DefaultConfig");
        // The prompt opens only when this browser is not the default and
        // TQXDefaultForm::ShouldReShow allows it for DefaultConfig.
        if (isDefault || !TQXDefaultForm::ShouldReShow(config))
            return;
        // The form deletes itself on close and is held in DefaultPrompt; accepting it calls
        // SetAsDefaultBrowser(true), and open() shows it window-modal without blocking.
        auto* prompt = new TQXDefaultForm(config, fMain);
        prompt->setAttribute(Qt::WA_DeleteOnClose);
        DefaultPrompt = prompt;
        connect(prompt, &QDialog::accepted, this, [this] { SetAsDefaultBrowser(true); });
        prompt->open();
    });
}
