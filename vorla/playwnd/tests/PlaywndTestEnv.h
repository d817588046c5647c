#pragma once

#include <QImage>
#include <QString>

// The temporary application folder of this test run.
QString AppDir();
// Saves a screenshot under the test's working folder, "screenshots/".
void SaveShot(const QImage &image, const QString &name);
