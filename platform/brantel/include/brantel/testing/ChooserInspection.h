// What the user meets in the file chooser (CFileChooser) that a program's
// call opens: read once it is up, inside its modal loop, then answered. For
// the programs' tests of the dialogs they open through it. GUI thread.
#pragma once

#include "brantel/testing/TextContrast.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Brantel {
namespace testing {

struct ChooserSeen {
    bool shown = false;
    QWidget *over = nullptr; // the window it stands over
    QString title;           // on its own title bar; empty when none shows
    QString lookIn;          // the "look in" label
    QString name;            // the file name field
    QString folder;          // the folder it lists
    bool unreadableLine = false;
    // The text contrast of each part asked for, by object name.
    std::vector<std::pair<QString, double>> contrasts;
};

// Answers the chooser once it was read; the default closes it.
using ChooserAnswer = std::function<void(QDialog &frame, QFileDialog &files)>;

// Calls `open`, which opens a chooser modally and returns once it is closed,
// and reads the chooser while it is up: the contrast of each part in
// `parts`, then `answer`.
inline ChooserSeen InspectChooser(const std::function<void()> &open, std::initializer_list<const char *> parts,
                                  const ChooserAnswer &answer = {})
{
    ChooserSeen seen;
    const std::vector<const char *> names(parts);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *frame = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Qt's dialog on its own, or in a frame.
        auto *files = qobject_cast<QFileDialog *>(frame);
        if (frame && !files)
            files = frame->findChild<QFileDialog *>();
        if (!files || !files->isVisible())
            return;
        poll.stop();
        seen.shown = true;
        seen.over = frame->parentWidget();
        const QLabel *bar = frame->findChild<QLabel *>(QStringLiteral("m_pTitleLabel"));
        seen.title = bar && bar->isVisible() ? bar->text() : QString();
        if (const QLabel *lookIn = files->findChild<QLabel *>(QStringLiteral("lookInLabel")))
            seen.lookIn = lookIn->text();
        if (const QLineEdit *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            seen.name = name->text();
        seen.folder = files->directory().absolutePath();
        for (const QLabel *line : frame->findChildren<QLabel *>(QStringLiteral("m_pUnreadableLine")))
            seen.unreadableLine = seen.unreadableLine || line->isVisible();
        for (const char *name : names) {
            QWidget *part = files->findChild<QWidget *>(QLatin1String(name));
            seen.contrasts.emplace_back(QLatin1String(name), part ? TextContrast(part->grab().toImage()) : 0.0);
        }
        if (answer)
            answer(*frame, *files);
        else
            frame->reject();
    });
    poll.start(0);
    open();
    return seen;
}

} // namespace testing
} // namespace Brantel
