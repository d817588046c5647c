// Paints every cell of the task table per column and task status, and turns
// mouse releases on the operation column's two buttons into signals.
//
// Cells are drawn by the application's style through hidden carrier widgets
// named for the skin's sheet ("DL_button_name", "DL_progress", ...), so the
// style-sheet rules for those names reach painted cells.
//
// Thread contract: GUI thread, except signalDeleteData, which is emitted on
// a thread of the global pool; receivers connect it queued. The delegate
// waits for those emissions before it is destroyed.
#pragma once

#include "download/engine/DlTaskInfo.h"

#include <QFutureSynchronizer>
#include <QPoint>
#include <QStyledItemDelegate>

#include <memory>

class CRemainingTime;
class QAbstractItemView;
class QProgressBar;
class QPushButton;

class CTaskStatusTableViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CTaskStatusTableViewDelegate(QObject *parent = nullptr);
    ~CTaskStatusTableViewDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The view's tool-tip event (an active window, the pointer at rest)
    // shows the same tips as the mouse moves, so it never hides them.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Texts and places, shared by painting and event handling.
    static QString OperationText(int status);
    static QString OperationToolTip(int status);
    // The file name in lines of at most kToolTipLine characters, broken
    // where a line may break (after "_", "-", a space, between CJK
    // characters), a word cut only when it is longer than a line.
    static constexpr int kToolTipLine = 42;
    static QString NameToolTip(const QString &name);
    // Why a failed task failed (status column); empty for other statuses.
    static QString StatusToolTip(const quol_downloader::DL_TASKINFO &task);
    // The tip at `pos` in the cell of `index` (view coordinates), and the
    // part of the cell it belongs to; empty where there is none.
    QString ToolTipAt(const QRect &cell, const QModelIndex &index, const QPoint &pos, QRect *area = nullptr) const;
    // Where a name goes in a name cell and how it reads there: from 32 px in
    // to the cell's end, elided with "…" in the font the skin gives it.
    QRect NameRect(const QRect &cell) const;
    QString ElidedName(const QRect &cell, const QString &name) const;
    QFont NameFont() const;
    // Remaining times from the rate over recent reports (owned by the
    // window); without it, from the last report's speed.
    void SetRemainingTime(const CRemainingTime *rates) { m_pRates = rates; }
    QRect OperationRect(const QRect &cell) const;
    QRect DeleteRect(const QRect &cell) const;

signals:
    void signalTaskOpreaton(const QModelIndex &index, int nStatus);
    void signalDeleteData(const QModelIndex &index);

private:
    struct Carriers;

    void PaintName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void PaintSize(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void PaintStatus(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void PaintOperation(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void DrawButtonText(QPainter *painter, const QRect &rect, const QString &text, QPushButton *carrier,
                        QStyle::State extra = QStyle::State_None) const;
    void DrawProgress(QPainter *painter, const QRect &rect, int percent, QProgressBar *carrier) const;
    void DrawColouredStatus(QPainter *painter, const QStyleOptionViewItem &option, int status) const;
    QStyle::State ButtonState(const QRect &rect) const;
    // Shows the tip at `pos` (view coordinates), or hides the one shown;
    // true when there is one.
    bool ShowToolTip(const QPoint &pos, const QPoint &globalPos, const QStyleOptionViewItem &option,
                     const QModelIndex &index, const QAbstractItemView *view) const;

    std::unique_ptr<Carriers> m_carriers;
    const CRemainingTime *m_pRates = nullptr;
    QPoint m_ptMouse;
    int m_iButtonState = -1;
    int m_iButtonSpace = 24;
    int m_iButtonWidth = 65;
    int m_iButtonHeight = 16;
    QFutureSynchronizer<void> m_pendingDeletes;
};
