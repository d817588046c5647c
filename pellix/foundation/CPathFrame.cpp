/*
 * Read-only path field with a Browse button beside it. The button passes the stored mode, title,
 * filter and start path to RunPathControlDialog, and the chosen paths go into the field, the
 * tooltip and SignalTextChanged. Besides the dialog, only SetDirectory or direct access through
 * PathEdit changes the text.
 */
#include "pellix/foundation/CPathFrame.h"

#include "pellix/foundation/CPushButton.h"
#include "PathDialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace Pellix {

CPathFrame::CPathFrame(QWidget* parent) : QFrame(parent, Qt::WindowFlags())
{
    setFixedHeight(30);
    m_pLineEdit = new QLineEdit(this);
    m_pLineEdit->setReadOnly(true);
    m_pLineEdit->setFixedHeight(30);
    m_pLineEdit->setStyleSheet(QStringLiteral("font:9.75pt; color:#333333;"));
    m_pButton = new CPushButton(tr("Browse"), this);
    m_pButton->setStyleSheet(QStringLiteral("font:9.75pt; color:#666666;"));
    m_pButton->setFixedSize(60, 30);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pLineEdit, 0);
    layout->addWidget(m_pButton, 0);
    connect(m_pButton, &QPushButton::clicked, this, &CPathFrame::showPopup);
}

CPathFrame::~CPathFrame() = default;

void CPathFrame::SetFileMode(QFileDialog::FileMode mode)
{
    m_enumFileMode = mode;
    setToolTip(m_pLineEdit->text());
}

void CPathFrame::SetTitle(const QString& title) { m_strTitle = title; }

void CPathFrame::SetFilter(const QString& filter) { m_strFilter = filter; }

void CPathFrame::SetDirectory(const QString& directory)
{
    m_strDirectory = directory;
    // The directory also becomes the shown text, which GetDirectory returns from then on.
    m_pLineEdit->setText(directory);
}

// Returns the field's text, which after a dialog may hold several paths joined by "; ".
QString CPathFrame::GetDirectory() { return m_pLineEdit->text(); }

CPushButton* CPathFrame::GetPathSelBtn() const { return m_pButton; }

QLineEdit* CPathFrame::PathEdit() const { return m_pLineEdit; }

void CPathFrame::showPopup()
{
    // When the field is empty, the dialog falls back to the directory from SetDirectory.
    const QString start = m_pLineEdit->text().isEmpty() ? m_strDirectory : m_pLineEdit->text();
    const QStringList paths =
        RunPathControlDialog(m_enumFileMode, this, m_strTitle, start, m_strFilter, tr("Select Directory"));
    if (paths.isEmpty()) {
        // A cancelled dialog keeps the old text and emits nothing.
        return;
    }
    // Several files are shown one after another, separated by semicolons.
    const QString text = paths.join(QStringLiteral("; "));
    m_pLineEdit->clear();
    m_pLineEdit->setText(text);
    setToolTip(text);
    emit SignalTextChanged(text);
}

// The empty body leaves the event accepted, so presses on the frame neither reach QFrame's handler
// nor pass to the parent.
void CPathFrame::mousePressEvent(QMouseEvent* /*event*/) {}

void CPathFrame::keyPressEvent(QKeyEvent* event)
{
    // Space is swallowed so it never reaches QFrame's handling.
    if (event->key() == Qt::Key_Space) {
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace Pellix
