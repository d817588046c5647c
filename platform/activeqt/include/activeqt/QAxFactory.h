// Class factory of an in-process control library and its self-registration
// exports. There is no registry here: registering reports success and changes
// nothing; a class object is never handed out.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

// Abstract per-key interface. Each query takes a class key, the name that featureList lists, and
// answers only for keys it knows. typeLibID and appID describe the whole library, so they take no
// key.
class QAxFactory {
public:
    // A virtual destructor lets a factory be deleted through this base.
    virtual ~QAxFactory() = default;
    virtual QStringList featureList() const = 0;
    virtual QObject *createObject(const QString &key) = 0;
    virtual const QMetaObject *metaObject(const QString &key) const = 0;
    // classID, interfaceID and eventsID answer per key, while typeLibID and appID are
    // library-wide.
    virtual QUuid classID(const QString &key) const = 0;
    virtual QUuid interfaceID(const QString &key) const = 0;
    virtual QUuid eventsID(const QString &key) const = 0;
    virtual QUuid typeLibID() const = 0;
    virtual QUuid appID() const = 0;

    // The library's one factory, set up by QAXFACTORY_DEFAULT.
    static QAxFactory *instance();
    // Stores the pointer without taking ownership; a later call replaces the earlier factory.
    // QAXFACTORY_DEFAULT passes a function-local static, which lives until the process exits.
    static void setInstance(QAxFactory *factory);
};

// Factory for one widget class with fixed identifiers.
template <typename T> class QAxDefaultFactory : public QAxFactory {
public:
    // Each identifier string is parsed by QUuid's text constructor, and a string that does not
    // parse yields a null QUuid. The identifiers are parsed once here and returned by value
    // afterwards.
    QAxDefaultFactory(const char *className, const char *clsid, const char *iid, const char *eventsid,
                      const char *libid, const char *appid)
        : m_strName(QString::fromLatin1(className)), m_clsid(clsid), m_iid(iid), m_eventsid(eventsid), m_libid(libid),
          m_appid(appid)
    {}
    // The single key is the class name given to the constructor.
    QStringList featureList() const override { return QStringList{m_strName}; }
    // Only an exact, case-sensitive match creates anything. The new T has no parent, so the caller
    // owns it. T must be constructible from a null parent pointer.
    QObject *createObject(const QString &key) override { return key == m_strName ? new T(nullptr) : nullptr; }
    const QMetaObject *metaObject(const QString &key) const override
    {
        // T must declare Q_OBJECT so that staticMetaObject exists.
        return key == m_strName ? &T::staticMetaObject : nullptr;
    }
    // An unknown key gives a null QUuid, which callers can detect with isNull.
    QUuid classID(const QString &key) const override { return key == m_strName ? m_clsid : QUuid(); }
    QUuid interfaceID(const QString &key) const override { return key == m_strName ? m_iid : QUuid(); }
    QUuid eventsID(const QString &key) const override { return key == m_strName ? m_eventsid : QUuid(); }
    // The library and application IDs are the same for every key.
    QUuid typeLibID() const override { return m_libid; }
    QUuid appID() const override { return m_appid; }

private:
    QString m_strName;
    QUuid m_clsid, m_iid, m_eventsid, m_libid, m_appid;
};

// Result codes of the registration exports (S_OK and CLASS_E_CLASSNOTAVAILABLE).
#define QAX_S_OK 0L
// Cast to long so comparisons with the exports' long return values use matching types.
#define QAX_CLASS_E_CLASSNOTAVAILABLE static_cast<long>(0x80040111L)

// Defines the factory for Class and the library's registration exports.
#define QAXFACTORY_DEFAULT(Class, clsid, iid, eventsid, libid, appid)                                                  \
    namespace {                                                                                                        \
    struct QAxFactoryRegistrar_##Class {                                                                               \
        QAxFactoryRegistrar_##Class()                                                                                  \
        {                                                                                                              \
            static QAxDefaultFactory<Class> factory(#Class, clsid, iid, eventsid, libid, appid);                       \
            QAxFactory::setInstance(&factory);                                                                         \
        }                                                                                                              \
    } g_qaxFactoryRegistrar_##Class;                                                                                   \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DllRegisterServer()                                         \
    {                                                                                                                  \
        return QAX_S_OK;                                                                                               \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DllUnregisterServer()                                       \
    {                                                                                                                  \
        return QAX_S_OK;                                                                                               \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DllGetClassObject(const void *, const void *, void **ppv)   \
    {                                                                                                                  \
        if (ppv)                                                                                                       \
            *ppv = nullptr;                                                                                            \
        return QAX_CLASS_E_CLASSNOTAVAILABLE;                                                                          \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DllCanUnloadNow()                                           \
    {                                                                                                                  \
        return 1L;                                                                                                     \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) long DumpIDL(const char *, const char *)                         \
    {                                                                                                                  \
        return QAX_S_OK;                                                                                               \
    }
