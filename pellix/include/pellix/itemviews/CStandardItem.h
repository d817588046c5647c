#pragma once

#include "pellix/PellixExport.h"

#include <QMap>
#include <QStandardItem>

namespace Pellix {

// QStandardItem whose text and icon can be overridden by toolkit roles, that greys
// out when disabled through StandardItemFlagsRole, and that sorts text by locale.
class PELLIX_EXPORT CStandardItem : public QStandardItem {
public:
    CStandardItem();
    explicit CStandardItem(const QString& text);
    CStandardItem(const QIcon& icon, const QString& text);
    CStandardItem(const CStandardItem& other);
    CStandardItem(CStandardItem&& other);
    CStandardItem& operator=(const CStandardItem& other);
    CStandardItem& operator=(CStandardItem&& other);
    ~CStandardItem() override;

    void SetLocalAware(bool localAware);
    void SetEnabled(bool enabled);
    bool SetItemData(const QMap<int, QVariant>& roles);

    QVariant data(int role = Qt::UserRole + 1) const override;
    QStandardItem* clone() const override;
    bool operator<(const QStandardItem& other) const override;

protected:
    explicit CStandardItem(const QStandardItem& other);

private:
    bool m_bLocalAware = true;
};

}  // namespace Pellix
