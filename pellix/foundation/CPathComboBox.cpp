/*
 * Combo box whose drop-down opens a file or folder dialog instead of a list. showPopup passes the
 * stored mode, title, filter and start path to RunPathControlDialog and replaces the items with
 * the paths chosen. Presses outside the drop-down button are swallowed, as are space presses when
 * the combo has a line edit.
 */
#include "pellix/foundation/CPathComboBox.h"

#include "PathDialogs.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace Pellix {

CPathComboBox::CPathComboBox(QWidget* parent) : QComboBox(parent)
{
    // The 60 px drop-down width must match the hit area in mousePressEvent; changing one without
    // the other moves where clicks open the dialog.
    setStyleSheet(QStringLiteral("QComboBox{height: %1px;}QComboBox::drop-down{width:%2px;}"
                                 "QComboBox::down-arrow{width: %3px; height:%3px;}"
                                 "QComboBox::down-arrow:hover{width: %3px; height:%3px;}"
                                 "QComboBox::down-arrow:disabled{width: %3px; height:%3px;}"
                                 "QComboBox::down-arrow:off{width: %3px; height:%3px;}")
                      .arg(30)
                      .arg(60)
                      .arg(24));
}

CPathComboBox::~CPathComboBox() = default;

void CPathComboBox::SetFileMode(QFileDialog::FileMode mode)
{
    m_enumFileMode = mode;
    setToolTip(currentText());
}

void CPathComboBox::SetTitle(const QString& title) { m_strTitle = title; }

void CPathComboBox::SetFilter(const QString& filter) { m_strFilter = filter; }

void CPathComboBox::SetDirectory(const QString& directory) { m_strDirectory = directory; }

QString CPathComboBox::Title() const { return m_strTitle; }

void CPathComboBox::showPopup()
{
    // The dialog starts at the shown path, or at the directory from SetDirectory when nothing is
    // shown yet.
    const QString start = currentText().isEmpty() ? m_strDirectory : currentText();
    const QStringList paths =
        RunPathControlDialog(m_enumFileMode, this, m_strTitle, start, m_strFilter, tr("Select Directory"));
    // A cancelled dialog leaves the current items as they are.
    if (paths.isEmpty()) {
        return;
    }
    clear();
    // With ExistingFiles each chosen file becomes an item. Other modes keep only the first path
    // and also put it in the tooltip.
    if (m_enumFileMode == QFileDialog::ExistingFiles) {
        for (const QString& path : paths) {
            addItem(path, QVariant());
        }
        return;
    }
    addItem(paths.first(), QVariant());
    setToolTip(paths.first());
}

void CPathComboBox::mousePressEvent(QMouseEvent* event)
{
    // Only the drop-down button opens the dialog.
    if (QRect(width() - 60, 0, 60, height()).contains(event->pos())) {
        // Presses elsewhere never reach QComboBox, so they neither open the dialog nor move focus
        // through the base handler.
        QComboBox::mousePressEvent(event);
    }
}

void CPathComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && lineEdit()) {
        // Space is dropped without the base handler whenever the combo has a line edit.
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace Pellix
