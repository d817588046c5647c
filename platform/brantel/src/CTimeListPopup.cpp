/*
 * A pop-up frame that offers time picks, either as one list of the day's 48 half hours or as three
 * lists of hours, minutes and seconds. SetSingle switches which columns are visible. SetTime
 * selects the matching rows before showing. A click on any entry, or Pick acting as one, goes
 * through OnItemClicked. The half-hour list emits the chosen time and hides itself; the
 * three-column view emits the time built from the three current rows and stays open. showEvent and
 * hideEvent report visibility through Shown.
 */
#include "CTimeListPopup.h"

#include <QHBoxLayout>
#include <QListWidget>

namespace Brantel {

namespace {
constexpr int kHalfHours = 48;
constexpr int kColumnWidth = 56;
constexpr int kListHeight = 200;
} // namespace

CTimeListPopup::CTimeListPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_pHalfHours(MakeColumn(kHalfHours, 30, "HH:mm")),
      m_pHours(MakeColumn(24, 1, "HH")), m_pMinutes(MakeColumn(60, 1, "mm")), m_pSeconds(MakeColumn(60, 1, "ss"))
{
    setObjectName(QStringLiteral("m_pTimeListPopup"));
    setFrameShape(QFrame::StyledPanel);
    // The half-hour column is 24 px wider than the others because its entries carry five
    // characters, as in "HH:mm".
    m_pHalfHours->setFixedWidth(kColumnWidth + 24);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (QListWidget *column : {m_pHalfHours, m_pHours, m_pMinutes, m_pSeconds})
        layout->addWidget(column);
    // The popup starts in three-column mode.
    SetSingle(false);
}

// Entries of one column: `count` values `step` apart, as minutes for the
// half-hour list and as plain numbers otherwise.
QListWidget *CTimeListPopup::MakeColumn(int count, int step, const QString &format)
{
    auto *list = new QListWidget(this);
    // The format string makes each column's object name distinct, for example m_pTimeList_HH
    // versus m_pTimeList_mm.
    list->setObjectName(QStringLiteral("m_pTimeList_") + format);
    list->setFixedSize(kColumnWidth, kListHeight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < count; ++i) {
        // Only step 30 gives clock times: row 3 adds 3 * 1800 s to midnight, which gives "01:30".
        // Other columns ignore the format and zero-pad the index, so 7 becomes "07".
        const QString text = step == 30 ? QTime(0, 0).addSecs(i * 30 * 60).toString(format)
                                        : QString::number(i).rightJustified(2, QLatin1Char('0'));
        list->addItem(text);
    }
    connect(list, &QListWidget::itemClicked, this, &CTimeListPopup::OnItemClicked);
    return list;
}

void CTimeListPopup::SetSingle(bool single)
{
    m_single = single;
    m_pHalfHours->setVisible(single);
    for (QListWidget *column : {m_pHours, m_pMinutes, m_pSeconds})
        column->setVisible(!single);
    adjustSize();
}

void CTimeListPopup::SetTime(const QTime &time)
{
    if (!time.isValid())
        return;
    // A time rounds down to its half hour; 09:45 gives 9 * 2 + 45 / 30 = 19, the "09:30" row.
    const int halfHour = time.hour() * 2 + time.minute() / 30;
    m_pHalfHours->setCurrentRow(halfHour);
    m_pHours->setCurrentRow(time.hour());
    m_pMinutes->setCurrentRow(time.minute());
    m_pSeconds->setCurrentRow(time.second());
    for (QListWidget *column : {m_pHalfHours, m_pHours, m_pMinutes, m_pSeconds})
        column->scrollToItem(column->currentItem(), QAbstractItemView::PositionAtTop);
}

void CTimeListPopup::Pick(int column, int row)
{
    // In single mode the column argument is ignored. Otherwise 0 means hours, 1 means minutes, and
    // any other value means seconds.
    QListWidget *list = m_single ? m_pHalfHours : (column == 0 ? m_pHours : column == 1 ? m_pMinutes : m_pSeconds);
    // A row outside the list gives no item, so nothing is picked or emitted.
    if (QListWidgetItem *item = list->item(row)) {
        list->setCurrentItem(item);
        OnItemClicked(item);
    }
}

QTime CTimeListPopup::TimeFromColumns() const
{
    // currentRow is -1 when nothing is selected; qMax turns that into 0, so the result is always a
    // valid time.
    return QTime(qMax(0, m_pHours->currentRow()), qMax(0, m_pMinutes->currentRow()), qMax(0, m_pSeconds->currentRow()));
}

void CTimeListPopup::OnItemClicked(QListWidgetItem *item)
{
    if (item->listWidget() == m_pHalfHours) {
        // The row index is converted to minutes: row 29 gives 29 * 30 min, which is 14:30.
        emit TimePicked(QTime(0, 0).addSecs(m_pHalfHours->row(item) * 30 * 60));
        hide();
        return;
    }
    emit TimePicked(TimeFromColumns());
}

void CTimeListPopup::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    emit Shown(true);
}

void CTimeListPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit Shown(false);
}

} // namespace Brantel
