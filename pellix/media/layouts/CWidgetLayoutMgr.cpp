#include "pellix/media/layouts/CWidgetLayoutMgr.h"

namespace Pellix {

const int CWidgetLayoutMgr::MAX_WND_NUM;

CWidgetLayoutMgr::CWidgetLayoutMgr(QObject* parent) : QObject(parent) {}
CWidgetLayoutMgr::~CWidgetLayoutMgr() = default;

void CWidgetLayoutMgr::SetXml(const QString& xml) { m_strXml = xml; }
QString CWidgetLayoutMgr::GetXml() const { return m_strXml; }
int CWidgetLayoutMgr::GetMaxWndNum() { return m_iMaxWndNum; }
void CWidgetLayoutMgr::SetMaxWndNum(int count) { m_iMaxWndNum = count; }

}  // namespace Pellix
