// Base of an aggregated helper object of a control. On this platform nothing
// queries interfaces, so the helper answers "no interface" unless overridden.
#pragma once

#include <QUuid>

class QObject;
class QWidget;

class QAxAggregated {
public:
    // Windows' E_NOINTERFACE, kept so callers that compare results still work.
    static constexpr long kNoInterface = static_cast<long>(0x80004002L);

    QAxAggregated() = default;
    virtual ~QAxAggregated() = default;
    QAxAggregated(const QAxAggregated &) = delete;
    QAxAggregated &operator=(const QAxAggregated &) = delete;

    virtual long queryInterface(const QUuid &iid, void **iface);

    QObject *object() const { return m_pObject; }
    QWidget *widget() const;

private:
    friend class QAxBindable;
    QObject *m_pObject = nullptr;
};
