// Table model of the download window: one row per shared task (the same
// task objects as the window's lists), four columns, plus the hovered and
// the pressed row, which the view sets and the delegate reads.
//
// Roles: Qt::DisplayRole (0) gives the row's task as a QVariant holding
// quol_downloader::ptr_task_info in every column; TaskBackgroundRole (257)
// the row's background; TaskPressedRole (258) whether it is the pressed row.
// GUI thread only.
#pragma once

#include "download/engine/DlTaskInfo.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class CTaskTableViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { TaskBackgroundRole = Qt::UserRole + 1, TaskPressedRole = Qt::UserRole + 2 };
    enum Columns { ColumnName = 0, ColumnSize = 1, ColumnStatus = 2, ColumnOperation = 3, ColumnCount = 4 };

    explicit CTaskTableViewModel(QObject *parent = nullptr);

    void SetHorizontalHeaderLabels(const QStringList &labels);
    // Takes the list and resets; the hover and press rows stay as they are.
    void SetTaskList(const QList<quol_downloader::ptr_task_info> &tasks);
    quol_downloader::ptr_task_info TaskAt(const QModelIndex &index) const;
    // The first task in row order with that status, or an empty pointer.
    quol_downloader::ptr_task_info FindTaskByStatus(int status) const;
    void SetHoverRow(int row) { m_iHoverRow = row; }
    void SetPressRow(int row) { m_iPressRow = row; }
    int HoverRow() const { return m_iHoverRow; }
    int PressRow() const { return m_iPressRow; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Writes the value as the task's status; for Qt::DisplayRole also
    // resets the model.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // After every reset, with the new row count.
    void updateCount(int count);

private:
    void Reset();
    bool IsRow(const QModelIndex &index) const;

    QList<quol_downloader::ptr_task_info> m_lstTask;
    QStringList m_lstHorizontalHeader;
    QStringList m_lstVerticalHeader;
    int m_iHoverRow = -1;
    int m_iPressRow = -1;
};
