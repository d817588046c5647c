/*
 * Container hooks that accept every property change and report nothing, plus one-time creation of
 * the aggregated helper, which the bindable owns and deletes when destroyed.
 */
#include "activeqt/QAxBindable.h"

#include "activeqt/QAxAggregated.h"

QAxBindable::~QAxBindable()
{
    delete m_pAggregate;
}

QAxAggregated *QAxBindable::createAggregate()
{
    return nullptr;
}

QAxAggregated *QAxBindable::aggregate(QObject *owner)
{
    if (!m_bAggregateMade) {
        // The flag is set before creating, so a control that returns no helper is not asked again.
        m_bAggregateMade = true;
        m_pAggregate = createAggregate();
        if (m_pAggregate)
            m_pAggregate->m_pObject = owner;
    }
    return m_pAggregate;
}

void QAxBindable::reportError(int, const char *, const char *, const char *) {}

bool QAxBindable::requestPropertyChange(const char *)
{
    return true;
}

void QAxBindable::propertyChanged(const char *) {}
