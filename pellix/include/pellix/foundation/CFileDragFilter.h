#pragma once

#include "pellix/PellixExport.h"

#include <QObject>
#include <QStringList>

class QMimeData;

namespace Pellix {

// The local file paths of a drag (non-file URLs are skipped).
PELLIX_EXPORT QStringList GetDragFiles(const QMimeData* mimeData);

// Turns files dropped on the watched widget into SignalDragFileList.
class PELLIX_EXPORT CFileDragFilter : public QObject {
    Q_OBJECT
public:
    explicit CFileDragFilter(QObject* parent = nullptr);
    ~CFileDragFilter() override;

Q_SIGNALS:
    void SignalDragFileList(const QStringList& strFileList);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace Pellix
