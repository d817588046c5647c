#include "CFileListModel.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace Brantel {

namespace {
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
} // namespace

QVariant CFileListModel::data(const QModelIndex &index, int role) const
{
    const QVariant shown = QIdentityProxyModel::data(index, role);
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // Qt writes nothing for a folder's size, nor before it has read the
    // entry: those stay empty.
    if (role != Qt::DisplayRole || !files || shown.toString().isEmpty())
        return shown;
    const QModelIndex entry = mapToSource(index);
    switch (index.column()) {
    case kSize:
        return QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(files->size(entry));
    case kModified: {
        const QDateTime modified = files->lastModified(entry);
        return modified.isValid() ? modified.toString(QLatin1String(kTimeFormat)) : shown;
    }
    default:
        return shown;
    }
}

} // namespace Brantel
