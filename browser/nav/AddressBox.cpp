// The address box's drop-down list: entries drawn as an address column and a
// title column measured in bytes, with the site's cached icon, and the keys
// that open, walk and close the list.
#include "Navigation.h"

#include "browser/main/MainFrm.h"
#include "platform/Registry.h"
#include "suite/links/GXUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kIconLeft = 4;
constexpr int kIconSize = 16;

class TAddressItemDelegate : public QStyledItemDelegate {
public:
    TAddressItemDelegate(QString iconsPath, QObject* parent)
        : QStyledItemDelegate(parent), fIconsPath(std::move(iconsPath))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(size.height(), 16));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString address = opt.text;
        const QString title = index.data(kAddressTitleRole).toString();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        opt.text.clear();  // the row's background and selection only
        opt.icon = QIcon();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect r = opt.rect;
        const QString iconFile = fIconsPath + GetFaviconCacheName(address);
        QIcon icon = QFile::exists(iconFile) ? QIcon(iconFile) : QIcon();
        if (icon.isNull())
            icon = style->standardIcon(QStyle::SP_FileLinkIcon, nullptr, opt.widget);
        icon.paint(painter, QRect(r.left() + kIconLeft, r.top() + (r.height() - kIconSize) / 2, kIconSize, kIconSize));

        // The address takes half the row; the title a third, after it.
        const QRect text = r.adjusted(kIconLeft + kIconSize + 6, 0, 0, 0);
        const int half = r.width() / 2;
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
        const QRect addressRect(text.left(), text.top(), half - (text.left() - r.left()), text.height());
        // The columns count bytes; a font wider than six pixels a byte is still
        // cut with "...". The title is placed at its column's pixel position,
        // so the padding that lines it up in a fixed-width font is not drawn.
        const QFontMetrics metrics(opt.font);
        QString column = AddressRules::PadColumn(address, half);
        while (column.endsWith(u' '))
            column.chop(1);
        painter->drawText(addressRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          metrics.elidedText(column, Qt::ElideRight, addressRect.width()));
        if (!title.isEmpty()) {
            painter->setPen(selected ? opt.palette.highlightedText().color() : QColor(128, 128, 128));
            const QRect titleRect(r.left() + half, r.top(), r.width() - half, r.height());
            painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              metrics.elidedText(AddressRules::CutColumn(title, r.width() - r.width() * 2 / 3),
                                                 Qt::ElideRight, titleRect.width()));
        }
        painter->restore();
    }

private:
    QString fIconsPath;
};

}  // namespace

void TGXNavigation::InstallAddressBox()
{
    QComboBox* box = fMain->cbURL;
    box->setItemDelegate(new TAddressItemDelegate(fMain->ProgramFolder() + QStringLiteral("Cache/"), box));
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
    box->view()->installEventFilter(this);
    box->view()->viewport()->installEventFilter(this);
    // Every change of the text closes the list.
    connect(box->lineEdit(), &QLineEdit::textEdited, box, [box] {
        if (box->view()->isVisible())
            box->hidePopup();
    });
}

bool TGXNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return AddressBoxKey(watched, event);
    if (event->type() == QEvent::MouseButtonRelease && watched == fMain->cbURL->view()->viewport())
        fListClicked = true;
    if (event->type() == QEvent::ShortcutOverride && watched == fMain->cbURL->view()) {
        // The open list's own keys come as key presses to us, not to the list's container.
        auto* key = static_cast<QKeyEvent*>(event);
        if (AddressRules::AddressKey(true, key->key(), key->modifiers(), 0, 1).Handled) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == fMain->cbURL->lineEdit()) {
        fMain->cbURL->lineEdit()->selectAll();
        return true;
    }
    return false;
}

bool TGXNavigation::AddressBoxKey(QObject* watched, QEvent* event)
{
    QComboBox* box = fMain->cbURL;
    if (watched != box && watched != box->lineEdit() && watched != box->view())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QAbstractItemView* view = box->view();
    const bool open = view->isVisible();
    const int index = open ? view->currentIndex().row() : box->currentIndex();
    const AddressRules::TAddressKeyAction a =
        AddressRules::AddressKey(open, key->key(), key->modifiers(), index, box->count());
    if (!a.Handled)
        return false;
    QLineEdit* edit = box->lineEdit();
    if (a.SelectedToTop) {
        // The chosen address opens; it then leads the typed list.
        box->hidePopup();
        box->setEditText(box->itemText(index));
        if (AddressList.MoveToTop(index))
            UpdateCompleter();
        box->setEditText(AddressList.Items.value(0, box->currentText()));
        if (!box->currentText().trimmed().isEmpty())
            Go();
        edit->selectAll();
        return true;
    }
    if (a.CloseList)
        box->hidePopup();
    if (a.Select >= 0 && a.Select < box->count()) {
        view->setCurrentIndex(box->model()->index(a.Select, box->modelColumn()));
        box->setEditText(box->itemText(a.Select));
    }
    if (a.OpenList && box->count() > 0)
        box->showPopup();
    if (a.CaretToEnd)
        edit->end(false);
    if (a.SelectAll)
        edit->selectAll();
    return true;
}
