/*
 * Declares the toolkit's exported free helpers, grouped below by paths, pixmaps and regions,
 * screens and windows, waiting and threads, item models, and text.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QByteArray>
#include <QEvent>
#include <QModelIndex>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVariant>

// Forward declarations are enough because each of these types appears below only behind a pointer.
class QAbstractItemModel;
class QObject;
class QStandardItemModel;
class QTextCodec;
class QWidget;

namespace Pellix {

// Paths
PELLIX_EXPORT QString GetTargetPath();
PELLIX_EXPORT QString GetTargetPathFile(const QString& path);
PELLIX_EXPORT QString GetResources();
// Takes the path by value, so the function can rework its own copy without touching the caller's
// string.
PELLIX_EXPORT QString ParsePathName(QString path);

// Pixmaps and regions
PELLIX_EXPORT QPixmap QStringCovertPixmap(const QString& path);
PELLIX_EXPORT QRegion RoundedRect(const QRect& rect, int radius);
PELLIX_EXPORT QRegion RoundedLeftRect(const QRect& rect, int radius);
PELLIX_EXPORT QRegion RoundedRightRect(const QRect& rect, int radius);
PELLIX_EXPORT QRegion RoundedTopRect(const QRect& rect, int radius);

// Screens and windows
PELLIX_EXPORT QPoint GetAvailablePoint(QPoint point);
PELLIX_EXPORT QRect GetAvailableGeometry(const QRect& rect, const QWidget* widget);
PELLIX_EXPORT QRect GetBorderAvailableGeometry(const QRect& anchor, const QWidget* popup);
PELLIX_EXPORT void MoveToScreenCenter(QWidget* widget);
PELLIX_EXPORT int GetGifScale();
PELLIX_EXPORT QWidget* GetIndependentWindow(QWidget* widget, const char* className);
PELLIX_EXPORT QWidget* GetParentWindow(QObject* object);

// Waiting and threads
PELLIX_EXPORT void qWait(int ms);
PELLIX_EXPORT void qSleep(int ms);
PELLIX_EXPORT void CheckGUIThread(QObject* object);

// Item models
PELLIX_EXPORT bool SortIndexByRow(const QModelIndex& a, const QModelIndex& b);
PELLIX_EXPORT int GetCheckCount(QAbstractItemModel* model, const QModelIndex& parent, int role, const QVariant& value);
// The row is unsigned, so a negative int passed here wraps to a very large value instead of
// staying negative; for example, -1 becomes 4294967295 with a 32-bit unsigned int.
PELLIX_EXPORT void CopyModelData(QStandardItemModel* source, const QModelIndex& sourceParent,
                                 QStandardItemModel* target, const QModelIndex& targetParent, unsigned int row);

// Text
PELLIX_EXPORT QString ConvertToUnicode(const char* text, QTextCodec* codec = nullptr);
PELLIX_EXPORT QByteArray ConvertFromUnicode(const QString& text, QTextCodec* codec = nullptr);
PELLIX_EXPORT QByteArray ConvertFromUnicode(const char* text, QTextCodec* codec = nullptr);
PELLIX_EXPORT QString GetFileSize(unsigned long long bytes, const QString& unit, int precision);
PELLIX_EXPORT QString GetEventName(QEvent::Type type);

}  // namespace Pellix
