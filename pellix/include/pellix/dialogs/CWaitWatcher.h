#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CChaseDialog.h"
#include "pellix/foundation/CUiSingleton.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace Pellix {

class CWaitWatcher;
extern template class PELLIX_EXPORT CUiSingleton<CWaitWatcher>;

// Runs a member function on Qt's global thread pool while a modal waiting box
// keeps the GUI thread in its local loop.
class PELLIX_EXPORT CWaitWatcher : public CUiSingleton<CWaitWatcher> {
    Q_DECLARE_TR_FUNCTIONS(CWaitWatcher)
public:
    // Returns once `function` has finished on the pool, whatever ended the
    // box. GUI thread only; `function` must not touch widgets.
    template <class Object, class Result>
    void RunAndWait(Object* object, Result (Object::*function)(), QWidget* parent, const QString& moviePath,
                    const QString& text)
    {
        CChaseDialog box(parent, moviePath, text, false);
        QFutureWatcher<Result> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &box, &CChaseDialog::OnStopChaseByAccept);
        QFuture<Result> future = QtConcurrent::run(object, function);
        watcher.setFuture(future);
        box.exec();
        // The box may have been ended from outside while the work still uses
        // `object`: wait on for it, with the GUI still served.
        if (!watcher.isFinished()) {
            QEventLoop loop;
            QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            if (!watcher.isFinished()) {
                loop.exec();
            }
        }
        future.waitForFinished();
    }

private:
    friend class CUiSingleton<CWaitWatcher>;
    CWaitWatcher() = default;
};

}  // namespace Pellix
