// The file chooser's list as the programs write their own texts: sizes in
// the programs' language ("100 字节", "2.38 MiB") and times as
// "yyyy-MM-dd hh:mm:ss", whatever the desktop's locale, which Qt's file
// model follows. Everything else, sorting included, is the file model's.
// GUI thread, as its source.
#pragma once

#include <QIdentityProxyModel>

namespace Brantel {

class CFileListModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    // The columns of Qt's file model.
    enum Column { kName = 0, kSize = 1, kType = 2, kModified = 3 };

    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

} // namespace Brantel
