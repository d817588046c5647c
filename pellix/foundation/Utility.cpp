/*
 * Free-standing helpers for the toolkit's widgets: paths next to the executable, pixmaps kept in
 * Qt's global pixmap cache, rounded region shapes, placement of windows and popups within screen
 * bounds, window lookup up the parent chain, waits that keep events flowing, walks over item
 * models, codec conversion, and display names for file sizes and event types. The functions need
 * no call order. The only shared state is the pixmap cache, keyed by file path, and the GUI text
 * codec used when no codec is passed. Screen lookups fall back to the primary screen when a point
 * or widget has none.
 */
#include "pellix/foundation/Utility.h"
#include "pellix/foundation/GuiText.h"

#include "GifScale.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QLocale>
#include <QPixmapCache>
#include <QScreen>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Pellix {

namespace {
// A point in a gap between screens, or off every screen, still gets a screen here, so the callers
// below can clamp against it.
QScreen* ScreenAtOrPrimary(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

// A null widget, or one not yet placed on a screen, falls back to the primary screen.
QScreen* ScreenOfWidget(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The bounding square starts at (x, y) and spans 2r pixels each way.
QRegion Disc(int x, int y, int r) { return QRegion(x, y, 2 * r, 2 * r, QRegion::Ellipse); }
}  // namespace

// The trailing slash lets callers append a file name directly.
QString GetTargetPath() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

// A relative name such as "cfg/a.ini" becomes "<application dir>/cfg/a.ini"; an absolute path is
// returned unchanged.
QString GetTargetPathFile(const QString& path) { return QDir::isRelativePath(path) ? GetTargetPath() + path : path; }

QString GetResources() { return GetTargetPath(); }

QString ParsePathName(QString path) { return path; }

// The path string is the cache key, so a second call for the same file skips decoding. A file that
// fails to load is not cached and yields a null pixmap, so each later call tries to load it again.
QPixmap QStringCovertPixmap(const QString& path)
{
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) {
        return pixmap;
    }
    pixmap = QPixmap::fromImage(QImage(path), Qt::OrderedDither | Qt::OrderedAlphaDither);
    if (pixmap.isNull()) {
        return QPixmap();
    }
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

// Two crossing rectangles, each inset by r on one axis, plus four corner discs. Since right() is
// left + width - 1, right() + 1 - 2r puts a disc flush with the edge: for a 100-wide rect at x 0
// with r 5, the disc spans 90..99.
QRegion RoundedRect(const QRect& rect, int r)
{
    QRegion region(rect.adjusted(r, 0, -r, 0));
    region += rect.adjusted(0, r, 0, -r);
    region += Disc(rect.left(), rect.top(), r);
    region += Disc(rect.right() + 1 - 2 * r, rect.top(), r);
    region += Disc(rect.left(), rect.bottom() + 1 - 2 * r, r);
    region += Disc(rect.right() + 1 - 2 * r, rect.bottom() + 1 - 2 * r, r);
    return region;
}

// Only the left corners are rounded; the first rectangle reaches the right edge, so the right
// corners stay square.
QRegion RoundedLeftRect(const QRect& rect, int r)
{
    QRegion region(rect.adjusted(r, 0, 0, 0));
    region += rect.adjusted(0, r, 0, -r);
    region += Disc(rect.left(), rect.top(), r);
    region += Disc(rect.left(), rect.bottom() + 1 - 2 * r, r);
    return region;
}

QRegion RoundedRightRect(const QRect& rect, int r)
{
    QRegion region(rect.adjusted(0, 0, -r, 0));
    region += rect.adjusted(0, r, 0, -r);
    region += Disc(rect.right() + 1 - 2 * r, rect.top(), r);
    region += Disc(rect.right() + 1 - 2 * r, rect.bottom() + 1 - 2 * r, r);
    return region;
}

// The first rectangle starts r below the top and runs to the bottom, so only the two top corners
// are rounded.
QRegion RoundedTopRect(const QRect& rect, int r)
{
    QRegion region(rect.adjusted(0, r, 0, 0));
    region += rect.adjusted(r, 0, -r, 0);
    region += Disc(rect.left(), rect.top(), r);
    region += Disc(rect.right() + 1 - 2 * r, rect.top(), r);
    return region;
}

// A point already inside any screen's available area is kept. Otherwise it is clamped into the
// available area of its screen, or of the primary one. With no screens at all it is returned as
// is.
QPoint GetAvailablePoint(QPoint point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        return point;
    }
    for (QScreen* screen : screens) {
        if (screen->availableGeometry().contains(point)) {
            return point;
        }
    }
    // Example: point (2500, -30) lies on no screen, so the primary is used; if its available area
    // is (0, 0, 1920, 1040), the result is (1919, 0).
    const QRect r = ScreenAtOrPrimary(point)->availableGeometry();
    return QPoint(std::min(std::max(point.x(), r.left()), r.right()),
                  std::min(std::max(point.y(), r.top()), r.bottom()));
}

// The top-left corner is first pulled onto a screen's available area; the edges are then checked
// against the full geometry of the widget's screen, not the available area.
QRect GetAvailableGeometry(const QRect& rect, const QWidget* widget)
{
    QRect result(GetAvailablePoint(rect.topLeft()), rect.size());
    QScreen* screen = ScreenOfWidget(widget);
    if (!screen) {
        return result;
    }
    const QRect s = screen->geometry();
    if (result.x() + result.width() > s.right()) {
        result.setLeft(s.right() - result.width());
    }
    if (result.y() + result.height() > s.bottom()) {
        result.setTop(s.bottom() - result.height());
    }
    return result;
}

// The popup's layout is activated first so pending layout work is done before its size is read; a
// null popup gives an empty size.
QRect GetBorderAvailableGeometry(const QRect& anchor, const QWidget* popup)
{
    QSize size;
    if (popup) {
        if (popup->layout()) {
            popup->layout()->activate();
        }
        size = popup->size();
    }
    const int w = size.width();
    const int h = size.height();
    // The popup starts directly below the anchor, left edges aligned.
    QRect result(anchor.bottomLeft(), QSize(w, h));
    QScreen* screen = ScreenAtOrPrimary(anchor.center());
    if (!screen) {
        return result;
    }
    const QRect s = screen->geometry();
    // When it would run past the screen bottom and there is room above the anchor, the top edge
    // moves to h above the anchor; with no room above, it stays below.
    if (anchor.bottom() + h > s.bottom()) {
        if (anchor.top() - h >= s.top()) {
            result.setTop(anchor.top() - h);
        }
    } else {
        result.setTop(anchor.bottom());
    }
    // The left edge is clamped to the screen's left, then pulled back so the width fits before the
    // screen's right edge.
    const int x = std::max(anchor.left(), s.left());
    result.setLeft(x + w > s.right() ? s.right() - w : x);
    return result;
}

void MoveToScreenCenter(QWidget* widget)
{
    if (!widget) {
        return;
    }
    QScreen* screen = ScreenOfWidget(widget);
    if (!screen) {
        return;
    }
    // Centre on that screen itself, wherever it sits on the virtual desktop.
    const QRect s = screen->geometry();
    // Example: a screen at (1920, 0) sized 1920x1080 and an 800x600 widget gives (2480, 240).
    widget->move(s.x() + (s.width() - widget->width()) / 2, s.y() + (s.height() - widget->height()) / 2);
}

// Logical DPI over 96 is the scale. 96 dpi gives 1, 240 gives 3 and 384 gives 4. The thresholds
// are strict, so exactly 192 dpi (2.0) gives 1 and exactly 288 dpi (3.0) gives 3.
int GifScaleForDpi(double logicalDpi)
{
    const double s = logicalDpi / 96.0;
    if (s > 3.0) {
        return 4;
    }
    if (s > 2.0) {
        return 3;
    }
    return 1;
}

int GetGifScale()
{
    // A throwaway widget gives the logical DPI without needing a shown window; it needs a
    // QApplication to exist.
    QWidget probe;
    return GifScaleForDpi(probe.logicalDpiX());
}

// Climbs from the widget itself while it is not a window, or while it inherits className, so the
// result is the first window ancestor not of that class. The result is null when none exists; a
// null className just finds the first window.
QWidget* GetIndependentWindow(QWidget* widget, const char* className)
{
    while (widget && (!widget->isWindow() || (className && widget->inherits(className)))) {
        widget = widget->parentWidget();
    }
    return widget;
}

// The object itself is checked first. Popups are skipped by testing that all bits of Qt::Popup are
// set, so a plain window, whose flags share only part of them, still counts.
QWidget* GetParentWindow(QObject* object)
{
    for (; object; object = object->parent()) {
        if (object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if ((widget->windowFlags() & Qt::Popup) != Qt::Popup) {
                return widget;
            }
        }
    }
    return nullptr;
}

// Runs at least one pass even for zero or negative ms. Each pass handles events for up to ms and
// then sleeps 10 ms, so the total wait can exceed ms by one pass.
void qWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        qSleep(10);
    } while (timer.elapsed() < ms);
}

// Negative values are clamped to zero before the unsigned cast.
void qSleep(int ms) { QThread::msleep(static_cast<unsigned long>(std::max(ms, 0))); }

void CheckGUIThread(QObject*) {}

// Orders by row alone, ignoring column and parent, for sorting selections within one parent.
bool SortIndexByRow(const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); }

// Counts rows in column 0 whose check-state data converts to true, optionally also requiring data
// of a given role to equal value. Children of an unchecked row are not visited, because that row
// is skipped before the recursion.
int GetCheckCount(QAbstractItemModel* model, const QModelIndex& parent, int role, const QVariant& value)
{
    if (!model) {
        return 0;
    }
    int count = 0;
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (!index.data(Qt::CheckStateRole).toBool()) {
            continue;
        }
        // role -1 counts a checked row only when value is invalid, so passing role -1 with a valid
        // value never counts anything.
        if (role == -1) {
            if (!value.isValid()) {
                ++count;
            }
        } else {
            const QVariant data = index.data(role);
            if (data.isValid() && data == value) {
                ++count;
            }
        }
        if (model->hasChildren(index)) {
            count += GetCheckCount(model, index, role, value);
        }
    }
    return count;
}

// Clones each source row under targetParent, then copies that row's children under the new row.
// row equal to unsigned -1 appends; otherwise it is the insert position.
void CopyModelData(QStandardItemModel* source, const QModelIndex& sourceParent, QStandardItemModel* target,
                   const QModelIndex& targetParent, unsigned int row)
{
    if (!source || !target) {
        return;
    }
    const int rows = source->rowCount(sourceParent);
    const int columns = source->columnCount(sourceParent);
    for (int i = 0; i < rows; ++i) {
        QList<QStandardItem*> cloned;
        // Missing items are skipped, so a cloned row can have fewer columns than the source.
        for (int c = 0; c < columns; ++c) {
            QStandardItem* item = source->itemFromIndex(source->index(i, c, sourceParent));
            if (item) {
                cloned.append(item->clone());
            }
        }
        QStandardItem* parentItem = targetParent.isValid() ? target->itemFromIndex(targetParent) : nullptr;
        const int count = target->rowCount(targetParent);
        int position = count;
        // The position is clamped to the current row count, then advanced so later rows follow in
        // order. For example, row 0 with three source rows inserts at 0, 1 and 2.
        if (row != static_cast<unsigned int>(-1)) {
            position = static_cast<int>(std::min<unsigned int>(row, static_cast<unsigned int>(count)));
            ++row;
        }
        if (parentItem) {
            parentItem->insertRow(position, cloned);
        } else {
            target->insertRow(position, cloned);
        }
        // The children are appended beneath the row just inserted; its index is built after the
        // insert, so it refers to the new row.
        CopyModelData(source, source->index(i, 0, sourceParent), target, target->index(position, 0, targetParent),
                      static_cast<unsigned int>(-1));
    }
}

// With no codec passed and no GUI text codec available, the bytes are read as UTF-8.
QString ConvertToUnicode(const char* text, QTextCodec* codec)
{
    if (!codec) {
        codec = GetGuiTextCodec();
    }
    if (!codec) {
        return QString::fromUtf8(text);
    }
    return codec->toUnicode(text);
}

QByteArray ConvertFromUnicode(const QString& text, QTextCodec* codec)
{
    if (!codec) {
        codec = GetGuiTextCodec();
    }
    if (!codec) {
        return text.toUtf8();
    }
    return codec->fromUnicode(text);
}

QByteArray ConvertFromUnicode(const char* text, QTextCodec* codec)
{
    // A plain C string is UTF-8 text, as everywhere else in Qt.
    return ConvertFromUnicode(QString::fromUtf8(text), codec);
}

// A unit other than TB, GB, MB, KB or bytes, such as an empty string, picks the largest unit the
// size reaches, in steps of 1024. For example, 1536 bytes with precision 2 gives "1.50 KB" in the
// current locale.
QString GetFileSize(unsigned long long bytes, const QString& unit, int precision)
{
    static const double kKB = 1024.0;
    static const double kMB = kKB * 1024.0;
    static const double kGB = kMB * 1024.0;
    static const double kTB = kGB * 1024.0;
    const double size = static_cast<double>(bytes);
    // Floor for the shown value: 10^-precision, but never above the size itself, so 0 bytes still
    // shows 0.
    const double least = std::min(std::pow(10.0, -precision), size);

    QString chosen = unit;
    if (chosen != QLatin1String("TB") && chosen != QLatin1String("GB") && chosen != QLatin1String("MB") &&
        chosen != QLatin1String("KB") && chosen != QLatin1String("bytes")) {
        chosen = size >= kTB   ? QStringLiteral("TB")
                 : size >= kGB ? QStringLiteral("GB")
                 : size >= kMB ? QStringLiteral("MB")
                 : size >= kKB ? QStringLiteral("KB")
                               : QStringLiteral("bytes");
    }
    const QLocale locale;
    if (chosen == QLatin1String("bytes")) {
        return QStringLiteral("%1 bytes").arg(locale.toString(static_cast<qulonglong>(bytes)));
    }
    const double divisor = chosen == QLatin1String("TB")   ? kTB
                           : chosen == QLatin1String("GB") ? kGB
                           : chosen == QLatin1String("MB") ? kMB
                                                           : kKB;
    // A small nonzero size in a large forced unit shows the floor instead of zero: 1 byte in "MB"
    // with precision 2 gives "0.01 MB".
    const QString text = locale.toString(std::max(least, size / divisor), 'f', precision);
    return QStringLiteral("%1 %2").arg(text, chosen);
}

// Known event types get a fixed name; any other type falls back to its decimal value.
QString GetEventName(QEvent::Type type)
{
    switch (static_cast<int>(type)) {
    case 0:
        return QStringLiteral("None");
    case 1:
        return QStringLiteral("Timer");
    case 2:
        return QStringLiteral("MouseButtonPress");
    case 3:
        return QStringLiteral("MouseButtonRelease");
    case 4:
        return QStringLiteral("MouseButtonDblClick");
    case 5:
        return QStringLiteral("MouseMove");
    case 6:
        return QStringLiteral("KeyPress");
    case 7:
        return QStringLiteral("KeyRelease");
    case 8:
        return QStringLiteral("FocusIn");
    case 9:
        return QStringLiteral("FocusOut");
    case 10:
        return QStringLiteral("Enter");
    case 11:
        return QStringLiteral("Leave");
    case 12:
        return QStringLiteral("Paint");
    case 13:
        return QStringLiteral("Move");
    case 14:
        return QStringLiteral("Resize");
    case 17:
        return QStringLiteral("Show");
    case 18:
        return QStringLiteral("Hide");
    case 19:
        return QStringLiteral("Close");
    case 24:
        return QStringLiteral("WindowActivate");
    case 25:
        return QStringLiteral("WindowDeactivate");
    case 27:
        return QStringLiteral("HideToParent");
    case 31:
        return QStringLiteral("Wheel");
    case 60:
        return QStringLiteral("DragEnter");
    case 61:
        return QStringLiteral("DragMove");
    case 62:
        return QStringLiteral("DragLeave");
    case 63:
        return QStringLiteral("Drop");
    case 64:
        return QStringLiteral("DragResponse");
    case 68:
        return QStringLiteral("ChildAdded");
    case 69:
        return QStringLiteral("ChildPolished");
    case 77:
        return QStringLiteral("UpdateRequest");
    case 127:
        return QStringLiteral("HoverEnter");
    case 128:
        return QStringLiteral("HoverLeave");
    case 129:
        return QStringLiteral("HoverMove");
    default:
        return QString::number(static_cast<int>(type));
    }
}

}  // namespace Pellix
