#pragma once

#include "pellix/PellixExport.h"

#include <QMutex>

#include <atomic>

namespace Pellix {

namespace Detail {
// Runs `release` when the application is about to quit (or, when it never ran
// its loop, while the application object is being destroyed), so singletons
// that hold fonts, pixmaps or widgets never outlive the application.
PELLIX_EXPORT void ReleaseWithApplication(void (*release)());
}  // namespace Detail

// Lazily created process-wide singleton. T derives from CUiSingleton<T>, keeps
// its constructor private and befriends CUiSingleton<T>. A T that holds GUI
// resources declares `static constexpr bool ReleasedWithApplication() { return true; }`.
template <class T> class CUiSingleton {
public:
    static T& Instance();

    CUiSingleton(const CUiSingleton&) {}
    CUiSingleton& operator=(const CUiSingleton&) { return *this; }

    static constexpr bool ReleasedWithApplication() { return false; }

protected:
    CUiSingleton() = default;
    virtual ~CUiSingleton() = default;

private:
    struct Holder {
        std::atomic<T*> object{nullptr};
        ~Holder() { delete object.exchange(nullptr); }
    };
    static Holder& Storage()
    {
        static Holder s_instance;
        return s_instance;
    }
    static QMutex& Mutex()
    {
        static QMutex m_mutex;
        return m_mutex;
    }
    static void Release()
    {
        QMutexLocker lock(&Mutex());
        delete Storage().object.exchange(nullptr);
    }
};

template <class T> T& CUiSingleton<T>::Instance()
{
    Holder& holder = Storage();
    T* object = holder.object.load(std::memory_order_acquire);
    if (object) {
        return *object;
    }
    QMutexLocker lock(&Mutex());
    object = holder.object.load(std::memory_order_relaxed);
    if (!object) {
        object = new T();
        holder.object.store(object, std::memory_order_release);
        if (T::ReleasedWithApplication()) {
            Detail::ReleaseWithApplication(&CUiSingleton<T>::Release);
        }
    }
    return *object;
}

}  // namespace Pellix
