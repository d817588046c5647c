// The host started on a catalogue of the test's own (the simulated cloud's
// stores, devices and recordings), up to the program's version report.
#pragma once

#include "CE2eHarness.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace e2e {

// Call under ASSERT_NO_FATAL_FAILURE: a failed step ends the set-up.
inline void StartOnCatalogue(CE2eHarness &run, const QString &fileName, const QByteArray &catalogue)
{
    ASSERT_TRUE(run.IsValid()) << run.Why().toStdString();
    const QString path = run.AppDir() + "/" + fileName;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(catalogue);
    file.close();
    ASSERT_TRUE(run.Start({"--catalogue", path}));
    run.Send("init");
    ASSERT_TRUE(run.WaitForEvent("FireOcxVersion")) << run.HostStderr().toStdString();
}

} // namespace e2e
