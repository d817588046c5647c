// Second base of a control: property-change notices for a container and the
// factory hook for an aggregated helper. No container exists here, so the
// notices always allow the change and report nothing.
#pragma once

class QAxAggregated;
class QObject;

class QAxBindable {
public:
    QAxBindable() = default;
    virtual ~QAxBindable();
    QAxBindable(const QAxBindable &) = delete;
    QAxBindable &operator=(const QAxBindable &) = delete;

    // Returns a new helper owned by the caller, or none.
    virtual QAxAggregated *createAggregate();

    // Creates the helper once (when the control offers one) and binds it to
    // the given object; the bindable keeps and deletes it.
    QAxAggregated *aggregate(QObject *owner);

    static void reportError(int code, const char *src, const char *desc, const char *help = nullptr);

protected:
    bool requestPropertyChange(const char *property);
    void propertyChanged(const char *property);

private:
    QAxAggregated *m_pAggregate = nullptr;
    bool m_bAggregateMade = false;
};
