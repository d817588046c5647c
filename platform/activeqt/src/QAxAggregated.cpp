/*
 * The default helper refuses every interface query and presents its bound object as a widget.
 */
#include "activeqt/QAxAggregated.h"

#include <QWidget>

long QAxAggregated::queryInterface(const QUuid &, void **iface)
{
    if (iface)
        *iface = nullptr;
    return kNoInterface;
}

QWidget *QAxAggregated::widget() const
{
    return qobject_cast<QWidget *>(m_pObject);
}
