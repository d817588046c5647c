/*
 * Shows a list of task pointers as rows of a table with a fixed number of columns. data() hands
 * out the whole task pointer under the display role, custom roles give each row's background
 * colour and pressed flag, and the view sets the hover and pressed rows. SetTaskList, and setData
 * under the display role, end in Reset, which makes views reread everything and emits updateCount
 * with the row count. A converter registered once per process lets the display value read as text,
 * giving the file name or an empty string for a null task.
 */
#include "download/ui/CTaskTableViewModel.h"

#include "download/ui/CSkinHelper.h"

#include <QColor>

namespace {
// Views and testers that read the display role as text see the file name.
void RegisterTextConversion()
{
    // A function-local static runs the registration only once, however many models are built.
    static const bool registered = QMetaType::registerConverter<quol_downloader::ptr_task_info, QString>(
        [](const quol_downloader::ptr_task_info &task) { return task ? task->strFileName : QString(); });
    Q_UNUSED(registered)
}
} // namespace

CTaskTableViewModel::CTaskTableViewModel(QObject *parent) : QAbstractTableModel(parent)
{
    quol_downloader::RegisterMetaTypes();
    RegisterTextConversion();
}

void CTaskTableViewModel::SetHorizontalHeaderLabels(const QStringList &labels)
{
    m_lstHorizontalHeader = labels;
}

void CTaskTableViewModel::SetTaskList(const QList<quol_downloader::ptr_task_info> &tasks)
{
    m_lstTask.clear();
    m_lstTask = tasks;
    Reset();
}

quol_downloader::ptr_task_info CTaskTableViewModel::TaskAt(const QModelIndex &index) const
{
    // Invalid indexes, indexes from another model and indexes out of range give an empty pointer
    // instead of reaching at().
    return IsRow(index) ? m_lstTask.at(index.row()) : quol_downloader::ptr_task_info();
}

quol_downloader::ptr_task_info CTaskTableViewModel::FindTaskByStatus(int status) const
{
    // Returns the first matching task in list order and skips null entries; returns an empty
    // pointer if none matches or the list is empty.
    for (const quol_downloader::ptr_task_info &task : m_lstTask)
        if (task && task->statusInfo.status == status)
            return task;
    return quol_downloader::ptr_task_info();
}

int CTaskTableViewModel::rowCount(const QModelIndex &parent) const
{
    // A table: children of a valid index would confuse the views.
    return parent.isValid() ? 0 : m_lstTask.size();
}

int CTaskTableViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CTaskTableViewModel::data(const QModelIndex &index, int role) const
{
    if (!IsRow(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The cell value is the task pointer itself, and the delegate draws the cell from it.
        return QVariant::fromValue(m_lstTask.at(index.row()));
    case TaskBackgroundRole:
        if (index.row() == m_iHoverRow)
            return CSkinHelper::instance()->GetColor(QStringLiteral("DownLoader"),
                                                     QStringLiteral("tableView_hover_color"));
        // Rows that are not hovered get opaque white.
        return QColor(255, 255, 255, 255);
    case TaskPressedRole:
        return index.row() == m_iPressRow;
    default:
        return QVariant();
    }
}

bool CTaskTableViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!IsRow(index))
        return false;
    quol_downloader::ptr_task_info task = m_lstTask.at(index.row());
    // The value is read as a status number whatever the role; a null task is left alone and the
    // call still succeeds.
    if (task)
        task->statusInfo.status = value.toInt();
    // Only the display role resets the model; under other roles the status changes and views are
    // not told.
    if (role == Qt::DisplayRole) {
        m_lstTask[index.row()] = task;
        Reset();
    }
    return true;
}

QVariant CTaskTableViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    const QStringList &labels = orientation == Qt::Horizontal ? m_lstHorizontalHeader : m_lstVerticalHeader;
    // Sections beyond the stored labels give an empty value.
    return section < labels.size() ? QVariant(labels.at(section)) : QVariant();
}

Qt::ItemFlags CTaskTableViewModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? QAbstractTableModel::flags(index) : Qt::NoItemFlags;
}

void CTaskTableViewModel::Reset()
{
    // Calling begin and end with nothing between them makes views drop all cached rows and read
    // the model again.
    beginResetModel();
    endResetModel();
    // The count is emitted after the reset, so receivers already see the new rows.
    emit updateCount(rowCount());
}

bool CTaskTableViewModel::IsRow(const QModelIndex &index) const
{
    // isValid already rules out negative rows and columns, so only the upper bounds need checking
    // here.
    return index.isValid() && index.model() == this && index.row() < m_lstTask.size() && index.column() < ColumnCount;
}
