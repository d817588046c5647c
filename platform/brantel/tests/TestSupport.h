// Shared pieces of the widget-library tests: a registry of Qt Test objects
// run by one main, screenshots, and the program's skin.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace BrantelTest {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<Factory> &Registry();

template <typename T> struct Register {
    Register()
    {
        Registry().push_back([] { return std::unique_ptr<QObject>(new T); });
    }
};

// Saves a screenshot as screenshots/brantel_<name>.png (a test artifact).
bool SaveShot(const QImage &image, const QString &name);
bool SaveShot(QWidget *widget, const QString &name);

// The program's skin package beside the programs, and its style sheet.
QString SkinPackagePath();
QString SkinStyleSheet();

// Widgets pained onto one image at their global positions (for a window and
// its companion windows).
QImage Compose(const std::vector<QWidget *> &windows, const QColor &backdrop);

} // namespace BrantelTest
