#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/layouts/struSplitTypeData.h"

#include <QObject>
#include <QString>

namespace Pellix {

// Split-screen layout manager: arranges equal-ranking widgets in a grid after
// a layout of the layout XML.
class PELLIX_EXPORT CWidgetLayoutMgr : public QObject {
    Q_OBJECT
public:
    static const int MAX_WND_NUM = 64;

    explicit CWidgetLayoutMgr(QObject* parent = nullptr);
    ~CWidgetLayoutMgr() override;

    void SetXml(const QString& xml);
    QString GetXml() const;
    int GetMaxWndNum();
    void SetMaxWndNum(int count);

private:
    QString m_strXml;
    int m_iMaxWndNum = MAX_WND_NUM;
};

}  // namespace Pellix
