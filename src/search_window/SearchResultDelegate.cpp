#include "search_window/SearchResultDelegate.h"

#include "search_window/SearchResultsModel.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kIndent = 14;
constexpr int kMargin = 3;
const QColor kHeadingColor(0x00, 0x00, 0x80);
} // namespace

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(0, option.fontMetrics.height() + 2);
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);

    const auto kind =
        SearchResultsModel::RowKind(index.data(SearchResultsModel::kKindRole).toInt());
    const bool selected = o.state & QStyle::State_Selected;
    QColor ink =
        o.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
    QFont regular = o.font;
    QFont bold = o.font;
    bold.setBold(true);
    QRect r = o.rect.adjusted(kMargin, 0, -kMargin, 0);

    painter->save();
    painter->setClipRect(o.rect);
    switch (kind) {
    case SearchResultsModel::RowKind::Lab:
        painter->setFont(bold);
        painter->setPen(selected ? ink : kHeadingColor);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(text, Qt::ElideRight, r.width()));
        break;
    case SearchResultsModel::RowKind::Document:
        r.setLeft(r.left() + kIndent);
        painter->setFont(regular);
        painter->setPen(ink);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(regular).elidedText(text, Qt::ElideRight, r.width()));
        break;
    case SearchResultsModel::RowKind::Match: {
        r.setLeft(r.left() + 2 * kIndent);
        const qsizetype at = index.data(SearchResultsModel::kMatchAtRole).toLongLong();
        const qsizetype length = index.data(SearchResultsModel::kMatchLengthRole).toLongLong();
        const QString parts[3] = {text.left(at), text.mid(at, length), text.mid(at + length)};
        painter->setPen(ink);
        int x = r.left();
        for (int i = 0; i < 3 && x < r.right(); ++i) {
            const QFont& font = i == 1 ? bold : regular;
            const QFontMetrics metrics(font);
            const int room = r.right() - x;
            const QString shown = i == 2 || metrics.horizontalAdvance(parts[i]) > room
                                      ? metrics.elidedText(parts[i], Qt::ElideRight, room)
                                      : parts[i];
            painter->setFont(font);
            painter->drawText(QRect(x, r.top(), room, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              shown);
            x += metrics.horizontalAdvance(shown);
        }
        break;
    }
    }
    painter->restore();
}
