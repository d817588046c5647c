/*
 * Paints each row of the download task table across four columns (name, size, status and
 * operation), reading the task pointer from the display role. Controls are drawn through the
 * application style with hidden carrier widgets, whose object names select style sheet rules.
 * editorEvent records the mouse point and button state in the operation column, paint reads them
 * back to show hover and pressed looks, and the operation and delete buttons raise signals.
 * Tooltips come from ToolTipAt, both on mouse moves and on help events, so they match what is
 * painted.
 */
#include "download/ui/CTaskStatusTableViewDelegate.h"

#include "download/engine/Appfun.h"
#include "download/engine/DlTaskInfo.h"
#include "download/ui/CRemainingTime.h"
#include "download/ui/CTaskTableViewModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

using quol_downloader::ptr_task_info;

namespace {
// Pixel geometry shared by the painters; text, bars and percent labels are placed from the cell's
// top left, shifted right by kLeftOffset.
constexpr int kRowHeight = 56;
constexpr int kLeftOffset = 32;
constexpr int kTextTop = 20;
constexpr int kTextHeight = 16;
constexpr int kBarTop = 16;
constexpr int kBarHeight = 6;
constexpr int kBarWidth = 128;
constexpr int kBarPercentGap = 6;
constexpr int kPercentTop = 13;
constexpr int kPercentHeight = 12;
constexpr int kPercentWidth = 26;
// Below this cell width the status column shrinks the bar or drops the percent label; see
// PaintStatus.
constexpr int kNarrowLimit = 192;
constexpr int kStatusTop = 27;
// Column 0 paints 16 pixels into the left margin and column 3 paints 16 pixels into the right, so
// the row background reaches past the outer cells.
constexpr int kFillOverhang = 16;
// Room between a name and the next column.
constexpr int kNameGap = 8;

// Returns a null pointer when the index holds no task, and every painter checks for that.
ptr_task_info TaskOf(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).value<ptr_task_info>();
}

// The row's separator along the cell's bottom edge.
void DrawSeparator(QPainter *painter, const QRect &cell, int column)
{
    // Columns 0 and 3 stretch the line past the cell so the separator spans the row's margins;
    // column 0 also reaches 32 pixels into the next cell.
    int left = cell.left();
    int right = cell.right();
    if (column == 0) {
        left -= 16;
        right += 32;
    } else if (column == 3) {
        right += 16;
    }
    painter->setPen(QColor(242, 242, 242));
    painter->drawLine(left, cell.bottom(), right, cell.bottom());
}

// Characters after which a file name may wrap in its tooltip.
bool IsNameSeparator(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char(' ') || c == QLatin1Char('.');
}

QString PercentText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

// Measures the percent label with a fixed 12-point font, not with the carrier's styled font.
int PercentLabelWidth(const QString &text)
{
    return QFontMetrics(QFont(QStringLiteral("Microsoft YaHei"), 12, QFont::Normal)).horizontalAdvance(text);
}
} // namespace

// These unparented widgets are never shown. They exist only to be passed to drawControl, so a
// style that reads the widget, as a style sheet does, applies the rules for each object name.
struct CTaskStatusTableViewDelegate::Carriers {
    QPushButton name;
    QPushButton fileSize;
    QPushButton status;
    QProgressBar progress;
    QProgressBar progressGray;
    QPushButton percentBlue;
    QPushButton percentGray;
    QPushButton operation;
    QPushButton remove;

    Carriers()
    {
        name.setObjectName(QStringLiteral("DL_button_name"));
        fileSize.setObjectName(QStringLiteral("DL_button_file_size"));
        status.setObjectName(QStringLiteral("DL_button_status"));
        progress.setObjectName(QStringLiteral("DL_progress"));
        progressGray.setObjectName(QStringLiteral("DL_progress_gray"));
        percentBlue.setObjectName(QStringLiteral("DL_button_percent_blue"));
        percentGray.setObjectName(QStringLiteral("DL_button_percent_gray"));
        operation.setObjectName(QStringLiteral("DL_button_oper"));
        remove.setObjectName(QStringLiteral("DL_button_delete"));
    }
};

CTaskStatusTableViewDelegate::CTaskStatusTableViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_carriers(std::make_unique<Carriers>())
{}

CTaskStatusTableViewDelegate::~CTaskStatusTableViewDelegate()
{
    // A pool thread may still be about to emit from this object.
    m_pendingDeletes.waitForFinished();
}

// Label of the operation button: waiting, downloading and stopped tasks show pause, a paused task
// shows continue, a failed task shows retry, and a finished task shows an open-folder label.
QString CTaskStatusTableViewDelegate::OperationText(int status)
{
    switch (status) {
    case quol_downloader::DL_STATUS_WAITING:
    case quol_downloader::DL_STATUS_DOWNLOADING:
    case quol_downloader::DL_STATUS_NO_JOB:
        return QObject::tr("zelm_client_dl_pause");
    case quol_downloader::DL_STATUS_PAUSED:
        return QObject::tr("zelm_client_dl_continue");
    case quol_downloader::DL_STATUS_FINISHED:
        return QStringLiteral("打开文件夹");
    case quol_downloader::DL_STATUS_FAILED:
        return QObject::tr("zelm_client_dl_retry");
    default:
        return QObject::tr("zelm_client_dl_unknown");
    }
}

QString CTaskStatusTableViewDelegate::OperationToolTip(int status)
{
    // A stopped task's button reads "pause" but continues it.
    if (status == quol_downloader::DL_STATUS_NO_JOB)
        return QObject::tr("zelm_client_dl_continue");
    return OperationText(status);
}

// Wraps a file name into lines of at most kToolTipLine characters. A piece ends after a separator
// or at a line-break boundary, pieces are packed greedily, and a piece too long for a line is cut.
// For example, a_b.c splits into a_, b. and c before packing.
QString CTaskStatusTableViewDelegate::NameToolTip(const QString &name)
{
    // Pieces that end where a line may break; file names also break after
    // their separators.
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, name);
    const auto mayBreakBefore = [&finder](int i) {
        finder.setPosition(i);
        return finder.isAtBoundary();
    };
    int start = 0;
    for (int i = 1; i <= name.size(); ++i) {
        if (i == name.size() || IsNameSeparator(name.at(i - 1)) || mayBreakBefore(i)) {
            pieces << name.mid(start, i - start);
            start = i;
        }
    }
    // Starts with one empty line so that lines.last() always exists.
    QStringList lines{QString()};
    for (QString piece : pieces) {
        // A piece that does not fit starts a new line, unless the current line is still empty.
        if (!lines.last().isEmpty() && lines.last().size() + piece.size() > kToolTipLine)
            lines << QString();
        // A word longer than a line is cut, never inside a surrogate pair.
        while (lines.last().size() + piece.size() > kToolTipLine) {
            int cut = kToolTipLine - lines.last().size();
            // Moving the cut before a high surrogate keeps the pair together, at the cost of one
            // shorter line.
            if (cut > 0 && piece.at(cut - 1).isHighSurrogate())
                --cut;
            lines.last() += piece.left(cut);
            piece.remove(0, cut);
            lines << QString();
        }
        lines.last() += piece;
    }
    // Drops the empty line left behind when a cut piece exactly filled the previous line.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// Only failed tasks have a status tooltip; it puts the failure reason, when one is known, above
// the retry hint.
QString CTaskStatusTableViewDelegate::StatusToolTip(const quol_downloader::DL_TASKINFO &task)
{
    if (task.statusInfo.status != quol_downloader::DL_STATUS_FAILED)
        return QString();
    return task.strFailReason.isEmpty() ? QStringLiteral("下载失败，可点击重试")
                                        : task.strFailReason + QStringLiteral("\n可点击重试");
}

// The two button rects are derived from the cell alone, here and in DeleteRect, so painting, hit
// testing in editorEvent and ToolTipAt all agree.
QRect CTaskStatusTableViewDelegate::OperationRect(const QRect &cell) const
{
    return QRect(cell.left() + kLeftOffset, cell.top() + kTextTop, m_iButtonWidth, m_iButtonHeight);
}

QRect CTaskStatusTableViewDelegate::DeleteRect(const QRect &cell) const
{
    // The delete button sits to the right of the operation button, m_iButtonSpace apart.
    return QRect(cell.left() + kLeftOffset + m_iButtonWidth + m_iButtonSpace, cell.top() + kTextTop, m_iButtonWidth,
                 m_iButtonHeight);
}

void CTaskStatusTableViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // A pressed row uses a fixed light grey instead of the model's background colour.
    const bool pressed = index.data(CTaskTableViewModel::TaskPressedRole).toBool();
    const QColor background = pressed ? QColor(QStringLiteral("#F5F5F5"))
                                      : index.data(CTaskTableViewModel::TaskBackgroundRole).value<QColor>();
    // The background widens like the separator: 16 pixels to the left for column 0 and 16 to the
    // right for column 3.
    QRect fill = option.rect;
    if (index.column() == 0)
        fill.adjust(-kFillOverhang, 0, 0, 0);
    else if (index.column() == 3)
        fill.adjust(0, 0, kFillOverhang, 0);
    painter->fillRect(fill, background);
    switch (index.column()) {
    case 0:
        PaintName(painter, option, index);
        break;
    case 1:
        PaintSize(painter, option, index);
        break;
    case 2:
        PaintStatus(painter, option, index);
        break;
    case 3:
        PaintOperation(painter, option, index);
        break;
    default:
        QStyledItemDelegate::paint(painter, option, index);
        break;
    }
}

void CTaskStatusTableViewDelegate::PaintName(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const ptr_task_info task = TaskOf(index);
    painter->save();
    DrawSeparator(painter, option.rect, 0);
    if (task) {
        QString text = task->strFileName;
        // With no file name yet, the name falls back to the device's base file name, decoded from
        // the local 8-bit encoding, and then to the request's file path.
        if (text.isEmpty()) {
            const std::string &channel = task->request.device.strFileBaseName;
            text = !channel.empty() ? QString::fromLocal8Bit(channel.c_str()) : task->request.path.filePath;
        }
        DrawButtonText(painter, NameRect(option.rect), ElidedName(option.rect, text), &m_carriers->name);
    }
    painter->restore();
}

QRect CTaskStatusTableViewDelegate::NameRect(const QRect &cell) const
{
    return QRect(cell.left() + kLeftOffset, cell.top() + kTextTop, std::max(0, cell.width() - kLeftOffset - kNameGap),
                 kTextHeight);
}

QFont CTaskStatusTableViewDelegate::NameFont() const
{
    // The skin's sheet sets the carrier's font once it is polished.
    m_carriers->name.ensurePolished();
    return m_carriers->name.font();
}

QString CTaskStatusTableViewDelegate::ElidedName(const QRect &cell, const QString &name) const
{
    // Names of one channel differ only at their end (the times): cut where
    // the text really stops, so the "…" shows that something is missing.
    return QFontMetrics(NameFont()).elidedText(name, Qt::ElideRight, NameRect(cell).width());
}

void CTaskStatusTableViewDelegate::PaintSize(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const ptr_task_info task = TaskOf(index);
    painter->save();
    DrawSeparator(painter, option.rect, 1);
    if (task) {
        // A zero total means the size is not known yet, and it is shown as UNKNOWN.
        const uint64_t total = task->statusInfo.total_size;
        const QString text = total == 0 ? QStringLiteral("UNKNOWN")
                                        : QString::fromStdString(FormatFileSize(static_cast<int64_t>(total)));
        const QRect &r = option.rect;
        DrawButtonText(painter, QRect(r.left() + kLeftOffset, r.top() + kTextTop, r.width(), kTextHeight), text,
                       &m_carriers->fileSize);
    }
    painter->restore();
}

void CTaskStatusTableViewDelegate::PaintStatus(QPainter *painter, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    const ptr_task_info task = TaskOf(index);
    painter->save();
    DrawSeparator(painter, option.rect, 2);
    if (!task) {
        painter->restore();
        return;
    }
    const QRect &r = option.rect;
    const int width = r.width();
    const int status = task->statusInfo.status;
    // Floors the fraction, so 0.995 shows 99% and only a full 1.0 shows 100%.
    const int percent = static_cast<int>(std::floor(100.0 * task->statusInfo.percent));
    const QString percentLabel = PercentText(percent);
    // These states show only a coloured word, with no bar or label.
    if (status == quol_downloader::DL_STATUS_WAITING || status == quol_downloader::DL_STATUS_FINISHED ||
        status == quol_downloader::DL_STATUS_FAILED) {
        DrawColouredStatus(painter, option, status);
        painter->restore();
        return;
    }
    QString text;
    if (status == quol_downloader::DL_STATUS_DOWNLOADING) {
        const double speed = task->statusInfo.speed;
        // Prefers the windowed rate from m_pRates when it is above zero and falls back to the
        // task's reported speed. A reported speed of zero still shows --:--:--, whatever the
        // smoothed rate.
        const double smoothed = m_pRates ? m_pRates->Rate(task->TaskIndex()) : 0.0;
        const double rate = smoothed > 0.0 ? smoothed : speed;
        const QString remaining =
            speed == 0.0
                ? QStringLiteral("--:--:--")
                : QString::fromStdString(FormatDuration(static_cast<int64_t>(task->statusInfo.total_size),
                                                        static_cast<int64_t>(task->statusInfo.down_size), rate));
        // The speed shown is always the reported one; only the remaining time uses the smoothed
        // rate.
        text = QString::fromStdString(FormatSpeed(speed)) + QStringLiteral("  ") + remaining;
    } else if (status == quol_downloader::DL_STATUS_PAUSED) {
        text = QStringLiteral("暂停");
    } else if (status == quol_downloader::DL_STATUS_NO_JOB) {
        // A stopped task also reads pause here, matching its operation button.
        text = QObject::tr("zelm_client_dl_pause");
    }
    DrawButtonText(painter, QRect(r.left() + kLeftOffset, r.top() + kStatusTop, width, kTextHeight), text,
                   &m_carriers->status);
    if (status == quol_downloader::DL_STATUS_DOWNLOADING) {
        int bar = kBarWidth;
        int limit = kNarrowLimit;
        // For example, at width 150 the limit becomes 192 - 26 - 6 = 160, so the bar shrinks to
        // 150 - 32 = 118 and the label is hidden. At width 170 the bar keeps 128 and the label
        // shows. From 192 up, the limit stays 192.
        if (width < kNarrowLimit) {
            limit = kNarrowLimit - kPercentWidth - kBarPercentGap;
            if (width < limit)
                bar = std::max(0, width - kLeftOffset);
        }
        DrawProgress(painter, QRect(r.left() + kLeftOffset, r.top() + kBarTop, bar, kBarHeight), percent,
                     &m_carriers->progress);
        // The label collapses to zero width when the cell is narrower than limit.
        const int labelWidth = width < limit ? 0 : PercentLabelWidth(percentLabel);
        DrawButtonText(
            painter,
            QRect(r.left() + kLeftOffset + bar + kBarPercentGap, r.top() + kPercentTop, labelWidth, kPercentHeight),
            percentLabel, &m_carriers->percentBlue);
    } else if (status == quol_downloader::DL_STATUS_NO_JOB || status == quol_downloader::DL_STATUS_PAUSED) {
        // A paused task keeps showing how far it got.
        DrawProgress(painter, QRect(r.left() + kLeftOffset, r.top() + kBarTop, kBarWidth, kBarHeight), percent,
                     &m_carriers->progressGray);
        // A paused bar never shrinks, but its label still hides below kNarrowLimit.
        const int labelWidth = width < kNarrowLimit ? 0 : PercentLabelWidth(percentLabel);
        DrawButtonText(painter,
                       QRect(r.left() + kLeftOffset + kBarWidth + kBarPercentGap, r.top() + kPercentTop, labelWidth,
                             kPercentHeight),
                       percentLabel, &m_carriers->percentGray);
    }
    painter->restore();
}

// Draws the waiting, finished or failed word in bold 14-pixel text, each in a fixed colour.
void CTaskStatusTableViewDelegate::DrawColouredStatus(QPainter *painter, const QStyleOptionViewItem &option,
                                                      int status) const
{
    QString text;
    QColor colour;
    int shift = 12;
    if (status == quol_downloader::DL_STATUS_WAITING) {
        text = QStringLiteral("等待中");
        colour = QColor(168, 168, 168);
    } else if (status == quol_downloader::DL_STATUS_FINISHED) {
        text = QStringLiteral("已完成");
        colour = QColor(14, 191, 26);
    } else {
        text = QStringLiteral("下载失败");
        colour = QColor(250, 64, 71);
        shift = 27;
    }
    QFont font = option.font;
    font.setPixelSize(14);
    font.setBold(true);
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    const QRect bounds = QFontMetrics(font).boundingRect(text);
    const QRect &r = option.rect;
    // The x position depends on the text's own width: a 40-pixel word with shift 12 gives w = 43
    // and starts 31 pixels right of the cell's left edge. The failed label uses shift 27.
    const int w = std::min(r.width(), bounds.width()) + 3;
    painter->setPen(colour);
    painter->setFont(font);
    painter->drawText(QRect(r.left() + w - shift, r.top() + kTextTop, w, bounds.height()), Qt::AlignLeft, text);
}

void CTaskStatusTableViewDelegate::PaintOperation(QPainter *painter, const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    const ptr_task_info task = TaskOf(index);
    painter->save();
    DrawSeparator(painter, option.rect, 3);
    if (task) {
        const QRect operation = OperationRect(option.rect);
        const QRect remove = DeleteRect(option.rect);
        // ButtonState gives a hover or pressed look to whichever button holds the last mouse point
        // that editorEvent stored.
        DrawButtonText(painter, operation, OperationText(task->statusInfo.status), &m_carriers->operation,
                       ButtonState(operation));
        DrawButtonText(painter, remove, QObject::tr("zelm_client_common_delete"), &m_carriers->remove,
                       ButtonState(remove));
    }
    painter->restore();
}

// m_iButtonState is 0 after a move and 1 after a press or release over a button. The value -1, set
// at the start of each mouse event, means no highlight.
QStyle::State CTaskStatusTableViewDelegate::ButtonState(const QRect &rect) const
{
    if (!rect.contains(m_ptMouse))
        return QStyle::State_None;
    if (m_iButtonState == 0)
        return QStyle::State_MouseOver;
    if (m_iButtonState == 1)
        return QStyle::State_Sunken;
    return QStyle::State_None;
}

void CTaskStatusTableViewDelegate::DrawButtonText(QPainter *painter, const QRect &rect, const QString &text,
                                                  QPushButton *carrier, QStyle::State extra) const
{
    QStyleOptionButton button;
    // The carrier goes in as the widget so that its object name picks the style; extra adds the
    // hover or sunken state.
    button.state = QStyle::State_Enabled | extra;
    button.rect = rect;
    button.text = text;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, carrier);
}

void CTaskStatusTableViewDelegate::DrawProgress(QPainter *painter, const QRect &rect, int percent,
                                                QProgressBar *carrier) const
{
    QStyleOptionProgressBar bar;
    bar.state = QStyle::State_Enabled;
    bar.rect = rect;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = percent;
    bar.text = PercentText(percent);
    // The text is filled in but hidden, because a separate label draws the percentage.
    bar.textVisible = false;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, carrier);
}

QSize CTaskStatusTableViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Keeps the base width but forces every row to 56 pixels.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    return size;
}

QWidget *CTaskStatusTableViewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                    const QModelIndex &) const
{
    // The editor is an empty widget that covers the cell; setModelData writes nothing back, so
    // editing never changes the model.
    return new QWidget(parent);
}

void CTaskStatusTableViewDelegate::setEditorData(QWidget *editor, const QModelIndex &) const
{
    editor->show();
}

void CTaskStatusTableViewDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void CTaskStatusTableViewDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                        const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool CTaskStatusTableViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const ptr_task_info task = TaskOf(index);
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    // In the operation column every mouse event is examined, and an event over a button is
    // consumed so the view does not act on it.
    if (index.column() == 3) {
        if (!mouse)
            return false;
        auto *mouseEvent = static_cast<QMouseEvent *>(event);
        // Clears the highlight and cursor before locating the mouse, so moving off both buttons
        // leaves the normal cursor and no highlight.
        m_iButtonState = -1;
        m_ptMouse = mouseEvent->pos();
        QGuiApplication::restoreOverrideCursor();
        // A row without a task reports status 0.
        const int status = task ? task->statusInfo.status : 0;
        const QRect operation = OperationRect(option.rect);
        const QRect remove = DeleteRect(option.rect);
        const bool onOperation = operation.contains(m_ptMouse);
        if (!onOperation && !remove.contains(m_ptMouse))
            return false;
        if (type == QEvent::MouseButtonPress) {
            m_iButtonState = 1;
        } else if (type == QEvent::MouseButtonRelease) {
            m_iButtonState = 1;
            if (onOperation) {
                // The operation signal carries the task's status at the moment of the click.
                emit signalTaskOpreaton(index, status);
            } else {
                QThread::msleep(1);
                // The receiver gets the index as it was at the release.
                const QModelIndex copy = index;
                // The delete signal is emitted from a pool thread; m_pendingDeletes keeps the
                // future so that the destructor can wait for it.
                m_pendingDeletes.addFuture(QtConcurrent::run([this, copy] { emit signalDeleteData(copy); }));
            }
        } else if (type == QEvent::MouseMove) {
            // The override set here is undone by the restore at the start of the next mouse event.
            QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
            m_iButtonState = 0;
            ShowToolTip(mouseEvent->pos(), mouseEvent->globalPos(), option, index,
                        qobject_cast<const QAbstractItemView *>(option.widget));
        }
        return true;
    }
    // The name and status columns also show their tooltips on mouse moves, and they still pass the
    // event on to the base delegate.
    if ((index.column() == 0 || index.column() == 2) && type == QEvent::MouseMove) {
        auto *mouseEvent = static_cast<QMouseEvent *>(event);
        ShowToolTip(mouseEvent->pos(), mouseEvent->globalPos(), option, index,
                    qobject_cast<const QAbstractItemView *>(option.widget));
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CTaskStatusTableViewDelegate::ShowToolTip(const QPoint &pos, const QPoint &globalPos,
                                               const QStyleOptionViewItem &option, const QModelIndex &index,
                                               const QAbstractItemView *view) const
{
    QRect area;
    // area comes back as the region the tip belongs to; showText uses it to decide when to remove
    // the tip.
    const QString tip = ToolTipAt(option.rect, index, pos, &area);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // Leaving the cell, or the button, takes the tip away.
    if (view)
        QToolTip::showText(globalPos, tip, view->viewport(), area);
    else
        QToolTip::showText(globalPos, tip);
    return true;
}

QString CTaskStatusTableViewDelegate::ToolTipAt(const QRect &cell, const QModelIndex &index, const QPoint &pos,
                                                QRect *area) const
{
    const ptr_task_info task = TaskOf(index);
    // The tooltip area defaults to the whole cell; only the operation column narrows it to one
    // button.
    if (area)
        *area = cell;
    if (!task)
        return QString();
    switch (index.column()) {
    case 0:
        // Uses strFileName only: an empty name wraps to an empty string, so no tip is shown even
        // when a fallback name is painted.
        return NameToolTip(task->strFileName);
    case 2:
        return StatusToolTip(*task);
    case 3: {
        const QRect operation = OperationRect(cell);
        const QRect remove = DeleteRect(cell);
        if (operation.contains(pos)) {
            if (area)
                *area = operation;
            return OperationToolTip(task->statusInfo.status);
        }
        if (remove.contains(pos)) {
            if (area)
                *area = remove;
            return QObject::tr("zelm_client_common_delete");
        }
        return QString();
    }
    default:
        return QString();
    }
}

bool CTaskStatusTableViewDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Other help events, and calls without an event or a view, go to the base delegate.
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const bool shown = ShowToolTip(event->pos(), event->globalPos(), option, index, view);
    // Accepting the event only when a tip is shown lets an empty tip fall through.
    event->setAccepted(shown);
    return shown;
}
