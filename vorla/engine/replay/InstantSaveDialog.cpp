// The save dialog of instant replay's "save as" request; the one widget the
// engine opens, kept apart so the rest of the engine stays free of widgets.
#include <QFileDialog>
#include <QString>

QString ChooseInstantSavePath(const QString &caption, const QString &proposed, const QString &filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter);
}
