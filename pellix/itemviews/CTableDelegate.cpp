/*
 * Delegate that draws table cells from custom item roles and builds editors chosen by role. paint
 * runs fixed layers in order: a progress bar in place of the standard cell when ProgressRole is
 * set, otherwise the standard cell plus an optional push button. Text beside the pixmaps, the
 * pixmaps themselves, a CellColorRole fill with text, and a sized BoxColorRole box follow.
 * GetItemPixmapRect and GetButtonRect give the geometry shared by painting, hover cursors, click
 * hit-testing and tooltips. createEditor picks a combo box, a date-time edit, a date edit or a
 * line edit, and setModelData writes back the matching roles and emits the view's signals.
 */
#include "pellix/itemviews/CTableDelegate.h"

#include "pellix/calendar/CDateTimeEdit.h"
#include "pellix/calendar/CYearMonthDayEdit.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CMultiPairData.h"
#include "pellix/foundation/CProgressBar.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/itemviews/CAbstractItemView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QRegExp>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QToolTip>

namespace Pellix {

namespace {

// Format of the EditRole text that the date editors write back.
const char* const kDateFormat = "yyyy-MM-dd";

// Gives a null pixmap when the role is empty or holds something else, and callers treat a null
// pixmap as "no pixmap".
QPixmap PixmapOf(const QModelIndex& index, int role) { return index.data(role).value<QPixmap>(); }

// Falls back to the palette's text colour when ForegroundRole holds nothing convertible to a
// brush.
QColor ForegroundOf(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const QVariant fg = index.data(Qt::ForegroundRole);
    if (fg.canConvert<QBrush>()) {
        return fg.value<QBrush>().color();
    }
    return option.palette.color(QPalette::Text);
}

}  // namespace

CTableDelegate::CTableDelegate(CAbstractItemView* view) : CAbstractItemViewDelegate(view), m_pView(view)
{
    // The delegate's signals are forwarded to the view. The hidden progress bar and button only
    // give the style a widget to set its options from; without a view they stay null and painting
    // uses option.widget.
    if (view) {
        connect(this, &CTableDelegate::SignalEditingFinished, view, &CAbstractItemView::SignalEditingFinished);
        connect(this, &CTableDelegate::SignalComboBoxTextChanged, view, &CAbstractItemView::SignalComboBoxTextChanged);
        m_pProgressBar = new CProgressBar(view);
        m_pProgressBar->hide();
        m_pButton = new CPushButton(view);
        m_pButton->hide();
    }
}

CTableDelegate::~CTableDelegate() = default;

void CTableDelegate::SetPixmapMargin(int margin) { m_iPixmapMargin = margin; }

int CTableDelegate::PixmapMargin() const { return m_iPixmapMargin; }

void CTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    PaintBaseLayer(painter, option, index);
    PaintPixmapText(painter, option, index);
    PaintPixmaps(painter, option, index);
    PaintCellColor(painter, option, index);
    PaintBox(painter, option, index);
}

void CTableDelegate::PaintBaseLayer(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QVariant progress = index.data(ProgressRole);
    // A progress cell skips the standard cell paint and any button. The value runs from 0 to 100,
    // so 42 draws a bar labelled "42%".
    if (progress.isValid()) {
        QStyleOptionProgressBar bar;
        const QWidget* source = m_pProgressBar ? static_cast<const QWidget*>(m_pProgressBar) : option.widget;
        if (source) {
            bar.initFrom(source);
        }
        bar.state |= QStyle::State_Horizontal;
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = progress.toInt();
        bar.text = QString::number(bar.progress) + QLatin1Char('%');
        bar.textAlignment = Qt::AlignCenter;
        bar.textVisible = true;
        QStyle* style = source ? source->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, source);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant button = index.data(ButtonRole);
    if (button.isValid()) {
        QStyleOptionButton opt;
        const QWidget* source = m_pButton ? static_cast<const QWidget*>(m_pButton) : option.widget;
        if (source) {
            opt.initFrom(source);
        }
        opt.rect = GetButtonRect(ButtonRole, option, index);
        opt.text = button.toString();
        QStyle* style = source ? source->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &opt, painter, source);
    }
}

bool CTableDelegate::PixmapsMayShow(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Pixmaps are hidden without a widget or while the widget is disabled.
    if (!option.widget || !option.widget->isEnabled()) {
        return false;
    }
    const QStyle::StateFlag flag = ItemPixmapShowStateFlag(index);
    // A flag of 0 (no PixmapStateRole) always shows. Otherwise every bit of the flag must be in
    // the option state: State_MouseOver shows the pixmaps only under the pointer.
    return flag == 0 || (option.state & flag) == flag;
}

void CTableDelegate::PaintPixmapText(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const QVariant text = index.data(PixmapTextRole);
    if (!text.isValid()) {
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    painter->save();
    painter->setPen(ForegroundOf(index, opt));
    painter->setFont(opt.font);
    QRect pixmapRect;
    Qt::Alignment alignment = Qt::AlignLeft;
    // Only Pixmap1's rectangle shifts the text; the other pixmaps are not considered here.
    if (PixmapsMayShow(option, index)) {
        alignment = ItemPixmapAlignment(option, index);
        if (!PixmapOf(index, Pixmap1Role).isNull()) {
            pixmapRect = GetItemPixmapRect(Pixmap1Role, option, index, alignment);
        }
    }
    const QRect cell = option.rect;
    QRect rect(cell);
    // With no pixmap the text starts 3 px in, and with a left-aligned pixmap it starts 3 px past
    // it. Otherwise it ends 4 px before the pixmap: a cell starting at 0 with Pixmap1 at x 80
    // gives text from 3 to 76.
    if (pixmapRect.isNull()) {
        rect.setLeft(cell.left() + 3);
    } else if (alignment == Qt::AlignLeft) {
        rect.setLeft(pixmapRect.right() + 3);
    } else {
        rect.setLeft(cell.left() + 3);
        rect.setRight(pixmapRect.left() - 4);
    }
    // Eliding to the computed width keeps the text from running under the pixmap.
    const QString elided = painter->fontMetrics().elidedText(text.toString(), Qt::ElideRight, rect.width());
    painter->drawText(rect, static_cast<int>(opt.displayAlignment), elided);
    painter->restore();
}

void CTableDelegate::PaintPixmaps(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!PixmapsMayShow(option, index)) {
        return;
    }
    const Qt::Alignment alignment = ItemPixmapAlignment(option, index);
    for (CItemDataRole role : {Pixmap1Role, Pixmap2Role, Pixmap3Role}) {
        const QPixmap pixmap = PixmapOf(index, role);
        if (!pixmap.isNull()) {
            painter->drawPixmap(GetItemPixmapRect(role, option, index, alignment), pixmap);
        }
    }
    // Runs after the three pixmaps so it can add drawing beside them; here it draws nothing.
    DrawMoreRightPixmap(painter, option, index, alignment);
}

void CTableDelegate::PaintCellColor(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The fill covers the whole cell, and the DisplayRole text is drawn again on top because the
    // fill hides what the earlier layers drew.
    const QVariant color = index.data(CellColorRole);
    if (!color.isValid()) {
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    painter->save();
    painter->fillRect(opt.rect, color.value<QColor>());
    painter->setPen(ForegroundOf(index, opt));
    painter->setFont(opt.font);
    painter->drawText(opt.rect, static_cast<int>(opt.displayAlignment), index.data(Qt::DisplayRole).toString());
    painter->restore();
}

void CTableDelegate::PaintBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant color = index.data(BoxColorRole);
    if (!color.isValid()) {
        return;
    }
    const QRect cell = option.rect;
    const int w = index.data(BoxWidthRole).toInt();
    const int h = index.data(BoxHeightRole).toInt();
    const QVariant offset = index.data(BoxOffsetRole);
    // dx and dy are the spare space around the box. Example: a 100x30 cell with a 60x20 box and no
    // offset gives left +20 and top +5; an offset of 10 moves the left edge to +10.
    const int dx = cell.width() - w;
    const int dy = cell.height() - h;
    QRect box;
    if (dx > 0) {
        box.setLeft(offset.isValid() ? cell.left() + offset.toInt() : cell.left() + dx / 2);
        box.setWidth(w);
    } else if (offset.isValid()) {
        box.setLeft(cell.left() + offset.toInt());
        box.setWidth(cell.width() - offset.toInt());
    } else {
        box.setLeft(cell.left());
        box.setWidth(cell.width());
    }
    // The box is always centred vertically; the offset affects only the horizontal position.
    if (dy > 0) {
        box.setTop(cell.top() + dy / 2);
        box.setHeight(h);
    } else {
        box.setTop(cell.top());
        box.setHeight(cell.height());
    }
    painter->save();
    painter->fillRect(box, color.value<QColor>());
    painter->setPen(ForegroundOf(index, option));
    painter->setFont(option.font);
    // Boxes placed by offset centre their text; the others follow the cell's display alignment.
    const int align = offset.isValid() ? int(Qt::AlignCenter) : int(option.displayAlignment);
    painter->drawText(box, align, index.data(BoxTextRole).toString());
    painter->restore();
}

Qt::Alignment CTableDelegate::ItemPixmapAlignment(const QStyleOptionViewItem& /*option*/,
                                                  const QModelIndex& index) const
{
    const QVariant value = index.data(PixmapAlignmentRole);
    // Without PixmapAlignmentRole the pixmaps lay out from the left.
    return value.isValid() ? Qt::Alignment(value.toUInt()) : Qt::Alignment(Qt::AlignLeft);
}

QStyle::StateFlag CTableDelegate::ItemPixmapShowStateFlag(const QModelIndex& index) const
{
    const QVariant value = index.data(PixmapStateRole);
    return value.isValid() ? QStyle::StateFlag(value.toUInt()) : QStyle::State_None;
}

QRect CTableDelegate::GetItemPixmapRect(CItemDataRole role, const QStyleOptionViewItem& option,
                                        const QModelIndex& index, Qt::Alignment alignment) const
{
    QRect r = option.rect;
    // Clips the right edge to the viewport, so right-aligned pixmaps stay visible in a cell that
    // is wider than the visible area.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        r.setRight(std::min(r.right(), view->viewport()->rect().right()));
    }
    const int m = m_iPixmapMargin;
    // Left layout places the pixmaps in role order and skips roles without data. Each pixmap
    // starts m after the previous right edge: with m 4 and x 0, a 16-wide Pixmap1 spans 4..19 and
    // Pixmap2 starts at 23.
    if (alignment & Qt::AlignLeft) {
        int x = r.x();
        for (CItemDataRole each : {Pixmap1Role, Pixmap2Role, Pixmap3Role, Pixmap4Role}) {
            if (!index.data(each).isValid()) {
                continue;
            }
            const QPixmap pixmap = PixmapOf(index, each);
            const QRect placed(x + m, r.top() + (r.height() - pixmap.height()) / 2, pixmap.width(), pixmap.height());
            if (each == role) {
                return placed;
            }
            x = placed.right();
        }
    } else if (alignment & Qt::AlignRight) {
        // Right layout subtracts each present pixmap's width plus m from the right edge, clamps
        // the result at the left edge plus m, then places the pixmaps left to right. With right
        // 99, m 4 and two 16-wide pixmaps, they start at 59 and 78.
        const QPixmap pixmaps[] = {PixmapOf(index, Pixmap1Role), PixmapOf(index, Pixmap2Role),
                                   PixmapOf(index, Pixmap3Role)};
        const CItemDataRole roles[] = {Pixmap1Role, Pixmap2Role, Pixmap3Role};
        int x = r.right();
        for (const QPixmap& pixmap : pixmaps) {
            if (!pixmap.isNull()) {
                x -= pixmap.width() + m;
            }
        }
        x = std::max(x, r.x() + m);
        for (int i = 0; i < 3; ++i) {
            if (pixmaps[i].isNull()) {
                continue;
            }
            const QRect placed(x, r.top() + (r.height() - pixmaps[i].height()) / 2, pixmaps[i].width(),
                               pixmaps[i].height());
            if (roles[i] == role) {
                return placed;
            }
            x = placed.right() + m;
        }
    }
    // An empty rectangle covers an unlisted role, a missing pixmap, or an alignment that is
    // neither left nor right; hit tests never contain it.
    return QRect();
}

void CTableDelegate::DrawMoreRightPixmap(QPainter*, const QStyleOptionViewItem&, const QModelIndex&,
                                         Qt::Alignment) const
{}

QRect CTableDelegate::GetButtonRect(CItemDataRole /*role*/, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (!index.data(ButtonRole).isValid()) {
        return QRect();
    }
    // The button is a fixed 110x30 and is centred by default. AlignLeft puts it 15 px from the
    // left, and AlignRight 15 px from the right (width minus 125). A 200-wide cell centres it at
    // dx 45.
    const int a = index.data(Qt::TextAlignmentRole).toInt();
    const QRect c = option.rect;
    int dx = (c.width() - 110) / 2;
    if (a & Qt::AlignLeft) {
        dx = 15;
    } else if (a & Qt::AlignRight) {
        dx = c.width() - 125;
    }
    int dy = (c.height() - 30) / 2;
    if (a & Qt::AlignTop) {
        dy = 0;
    } else if (a & Qt::AlignBottom) {
        dy = c.height() - 30;
    }
    return QRect(c.x() + dx, c.y() + dy, 110, 30);
}

CItemDataRole CTableDelegate::CheckMousePos(const QPoint& point, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // Pixmaps are tested in role order before the button, so a pixmap that overlaps the button
    // wins; no hit gives NoneRole.
    const Qt::Alignment alignment = ItemPixmapAlignment(option, index);
    for (CItemDataRole role : {Pixmap1Role, Pixmap2Role, Pixmap3Role, Pixmap4Role}) {
        if (GetItemPixmapRect(role, option, index, alignment).contains(point)) {
            return role;
        }
    }
    if (GetButtonRect(ButtonRole, option, index).contains(point)) {
        return ButtonRole;
    }
    return NoneRole;
}

CItemDataRole CTableDelegate::OnMouseEvent(QMouseEvent* pMouseEvent, QAbstractItemView* pView,
                                           const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex)
{
    if (!pMouseEvent || !pView || !miIndex.isValid()) {
        return NoneRole;
    }
    // Only reports the role under the pointer; the caller decides what a click on it does.
    return CheckMousePos(pMouseEvent->pos(), optionItem, miIndex);
}

void CTableDelegate::OnHoverEvent(QHoverEvent* pHoverEvent, QAbstractItemView* pView,
                                  const QStyleOptionViewItem& optionItem, const QModelIndex& miIndex)
{
    if (!pHoverEvent || !pView) {
        return;
    }
    if (pHoverEvent->type() == QEvent::HoverMove) {
        bool hand = false;
        if (miIndex.isValid()) {
            // The hand cursor shows over a pixmap or button, over a cell whose ItemFlagsRole
            // includes editable, or over any cell with HandCursorRole set.
            hand = CheckMousePos(pHoverEvent->pos(), optionItem, miIndex) != NoneRole ||
                   (Qt::ItemFlags(miIndex.data(ItemFlagsRole).toInt()) & Qt::ItemIsEditable) ||
                   miIndex.data(HandCursorRole).isValid();
        }
        pView->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (pHoverEvent->type() == QEvent::HoverEnter || pHoverEvent->type() == QEvent::HoverLeave) {
        pView->setCursor(Qt::ArrowCursor);
    }
    // Repaints the cell so drawing that depends on the hover state follows the pointer.
    pView->update(miIndex);
}

bool CTableDelegate::ShowPixmapTip(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index, CItemDataRole role, bool requireValidTip) const
{
    if (!index.data(role).isValid()) {
        return false;
    }
    const QRect rect = GetItemPixmapRect(role, option, index, ItemPixmapAlignment(option, index));
    const int x = event->pos().x();
    // Only the horizontal position is tested against the pixmap's span.
    if (x < rect.left() || x > rect.right()) {
        return false;
    }
    // Each pixmap's tip is stored at its own role plus kPixmapTipRoleOffset.
    const QVariant tip = index.data(role + kPixmapTipRoleOffset);
    // Declining here lets the next pixmap role or the base delegate answer.
    if ((requireValidTip && !tip.isValid()) || !tip.canConvert<QString>()) {
        return false;
    }
    QString text = tip.toString();
    ReconstructMultiLineToolTip(text, QToolTip::font(), kToolTipMaxWidth);
    // The tip area runs from the pixmap's left edge to the cell's right edge over the full cell
    // height, and QToolTip hides the tip once the pointer leaves it.
    const QRect area(rect.left(), option.rect.top(), option.rect.right() - rect.left() + 1, option.rect.height());
    QToolTip::showText(event->globalPos(), text, view, area);
    return true;
}

bool CTableDelegate::helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView, const QStyleOptionViewItem& optionItem,
                               const QModelIndex& miIndex)
{
    if (!pEvent || !pView) {
        return false;
    }
    if (pEvent->type() == QEvent::ToolTip) {
        // The first pixmap whose tip shows ends the event; otherwise the base delegate handles it.
        for (CItemDataRole role : {Pixmap1Role, Pixmap2Role, Pixmap3Role}) {
            if (ShowPixmapTip(pEvent, pView, optionItem, miIndex, role, false)) {
                return true;
            }
        }
    }
    return CAbstractItemViewDelegate::helpEvent(pEvent, pView, optionItem, miIndex);
}

QWidget* CTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    if (!index.isValid()) {
        return nullptr;
    }
    const QVariant items = index.data(ComboItemsRole);
    if (items.isValid()) {
        auto* combo = new CComboBox(parent);
        // A value that converts to a string list is treated as strings even if it also converts to
        // pairs. Pair entries give text at 0, icon at 1 and item data at ComboDataRole.
        const bool pairs = items.canConvert<QList<CMultiPairData>>() && !items.canConvert<QStringList>();
        QList<CMultiPairData> pairList;
        if (pairs) {
            pairList = items.value<QList<CMultiPairData>>();
            for (const CMultiPairData& entry : pairList) {
                combo->addItem(entry.GetPairData(1).value<QIcon>(), entry.GetPairData(0).toString(),
                               entry.GetPairData(ComboDataRole));
            }
        } else {
            for (const QString& text : items.toStringList()) {
                combo->addItem(text, QVariant());
            }
        }
        const QVariant comboIndex = index.data(ComboIndexRole);
        int current = 0;
        // A stored ComboIndexRole wins over the display text, and -1 opens the combo with nothing
        // selected.
        if (comboIndex.isValid()) {
            current = comboIndex.toInt();
            if (current == -1) {
                combo->setCurrentIndex(-1);
                combo->setFixedSize(option.rect.size());
                return combo;
            }
        } else {
            // Without a stored index, the exact case-sensitive display text is selected. Missing
            // text is appended both to the combo and to the model's list: items {"A","B"} with
            // display "C" select index 2 and store {"A","B","C"}.
            const QString display = index.data(Qt::DisplayRole).toString();
            current = combo->findText(display, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (current < 0) {
                combo->addItem(display, QVariant());
                current = combo->count() - 1;
                auto* model = const_cast<QAbstractItemModel*>(index.model());
                if (pairs) {
                    CMultiPairData entry;
                    entry.InsertPairData(0, display);
                    pairList << entry;
                    model->setData(index, QVariant::fromValue(pairList), ComboItemsRole);
                } else {
                    model->setData(index, items.toStringList() << display, ComboItemsRole);
                }
            }
        }
        combo->setCurrentIndex(current);
        // Fixed to the cell's size, which updateEditorGeometry then keeps.
        combo->setFixedSize(option.rect.size());
        return combo;
    }
    const QVariant dateTime = index.data(DateTimeRole);
    // DateTimeRole is checked before DateRole, so a cell with both gets the date-time editor;
    // setEditorData later sets its full value.
    if (dateTime.isValid()) {
        auto* edit = new CDateTimeEdit(parent);
        edit->setDate(dateTime.toDateTime().date());
        return edit;
    }
    const QVariant date = index.data(DateRole);
    if (date.isValid()) {
        auto* edit = new CYearMonthDayEdit(parent);
        edit->setDate(date.toDate());
        return edit;
    }
    auto* edit = new CLineEdit(parent);
    const QVariant maxLengthData = index.data(MaxLengthRole);
    const int maxLength = maxLengthData.isValid() ? maxLengthData.toInt() : -1;
    const QVariant regExpData = index.data(RegExpRole);
    // RegExpRole may hold a QRegExp or a pattern string; a new QRegExp is built from the pattern
    // text alone.
    const QString pattern =
        regExpData.canConvert<QRegExp>() ? regExpData.value<QRegExp>().pattern() : regExpData.toString();
    // With neither a pattern nor a maximum length, the edit has no validator.
    if (!pattern.isEmpty()) {
        edit->setValidator(new CRegExpValidator(maxLength, QRegExp(pattern), edit));
    } else if (maxLength != -1) {
        edit->setValidator(new CRegExpValidator(maxLength, edit));
    }
    edit->setText(index.data(Qt::DisplayRole).toString());
    return edit;
}

void CTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Combo editors are filled completely in createEditor, so nothing is set here.
    if (index.data(ComboItemsRole).isValid()) {
        return;
    }
    const QVariant dateTime = index.data(DateTimeRole);
    if (dateTime.isValid()) {
        // If the editor is not a QDateTimeEdit, it is left as it is.
        if (auto* edit = qobject_cast<QDateTimeEdit*>(editor)) {
            edit->setDateTime(dateTime.toDateTime());
        }
        return;
    }
    const QVariant date = index.data(DateRole);
    if (date.isValid()) {
        if (auto* edit = qobject_cast<QDateTimeEdit*>(editor)) {
            edit->setDate(date.toDate());
        }
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CTableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The chosen entry's text, icon and index are always written; ComboDataRole is written only
    // when the entry carries data, otherwise the earlier value stays. Signals are non-const, hence
    // the const_cast to emit.
    if (index.data(ComboItemsRole).isValid()) {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo) {
            return;
        }
        const int current = combo->currentIndex();
        model->setData(index, combo->currentText(), Qt::EditRole);
        model->setData(index, combo->itemIcon(current), Qt::DecorationRole);
        model->setData(index, current, ComboIndexRole);
        const QVariant data = combo->itemData(current, Qt::UserRole);
        if (data.isValid()) {
            model->setData(index, data, ComboDataRole);
        }
        emit const_cast<CTableDelegate*>(this)->SignalComboBoxTextChanged(index);
        return;
    }
    auto* dateEdit = qobject_cast<QDateTimeEdit*>(editor);
    // Date editors store the typed value under their own role and a yyyy-MM-dd string under
    // EditRole, and emit no signal.
    if (index.data(DateTimeRole).isValid() && dateEdit) {
        model->setData(index, dateEdit->dateTime(), DateTimeRole);
        model->setData(index, dateEdit->date().toString(QLatin1String(kDateFormat)), Qt::EditRole);
        return;
    }
    if (index.data(DateRole).isValid() && dateEdit) {
        model->setData(index, dateEdit->date(), DateRole);
        model->setData(index, dateEdit->date().toString(QLatin1String(kDateFormat)), Qt::EditRole);
        return;
    }
    // Only this plain path emits SignalEditingFinished.
    QStyledItemDelegate::setModelData(editor, model, index);
    emit const_cast<CTableDelegate*>(this)->SignalEditingFinished(index);
}

void CTableDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    // A checkable cell's line edit starts past the decoration width plus 4 px, so the check
    // indicator stays visible while editing.
    if (qobject_cast<QLineEdit*>(editor) && (index.flags() & Qt::ItemIsUserCheckable)) {
        QRect rect = option.rect;
        rect.setLeft(rect.left() + option.decorationSize.width() + 4);
        editor->setGeometry(rect);
        return;
    }
    // Combo editors cover the cell exactly.
    if (qobject_cast<QComboBox*>(editor)) {
        editor->setGeometry(option.rect);
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

}  // namespace Pellix
