#include "brantel/CFileChooser.h"

#include <QFileDialog>

namespace Brantel {

namespace {

const int kTitleHeight = 35;
const QSize kSize(820, 500);
const int kMargin = 12;

// The dark ground of the program's dialogs; white and light grey text on it,
// the accent blue for selections and the default button.
const char kStyleSheet[] = R"(
Brantel--CFileChooser { background-color: #333333; border: 1px solid #4a4a4a; }
QWidget { color: #ffffff; background-color: #333333; font-size: 13px; }
QWidget#m_pTitleBar { background-color: #2a2a2a; border-bottom: 1px solid #444444; }
QLabel { background: transparent; }
QLabel#m_pTitleLabel { font-size: 16px; font-weight: 500; }
QLineEdit, QComboBox {
    background-color: #262626; border: 1px solid #5a5a5a; border-radius: 2px; padding: 3px 6px;
    selection-background-color: #3569f4; selection-color: #ffffff;
}
QLineEdit:focus, QComboBox:focus { border-color: #3569f4; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: url(:/brantel/image/arrow-down.svg); width: 12px; height: 12px; }
QAbstractItemView {
    background-color: #262626; alternate-background-color: #2c2c2c; border: 1px solid #4a4a4a;
    selection-background-color: #3569f4; selection-color: #ffffff; outline: 0;
}
QHeaderView { background-color: #3d3d3d; }
QHeaderView::section { background-color: #3d3d3d; color: #ffffff; border: none; border-right: 1px solid #4a4a4a; padding: 4px 6px; }
QPushButton {
    background-color: #3d3d3d; border: 1px solid #777777; border-radius: 2px; padding: 5px 16px; min-width: 64px;
}
QPushButton:hover { background-color: #4d4d4d; }
QPushButton:default { background-color: #3569f4; border-color: #3569f4; }
QPushButton:default:hover { background-color: #5d87f6; }
QPushButton:disabled { color: rgba(255, 255, 255, 0.4); background-color: #333333; border-color: #555555; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 2px; padding: 2px; }
QToolButton:hover { background-color: #4d4d4d; }
QToolButton:disabled { background: transparent; }
QScrollBar { background-color: #2a2a2a; border: none; }
QScrollBar:vertical { width: 10px; }
QScrollBar:horizontal { height: 10px; }
QScrollBar::handle { background-color: #5a5a5a; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 24px; margin: 1px; }
QScrollBar::handle:horizontal { min-width: 24px; margin: 1px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
Brantel--CPushButton#m_pCloseBtn { background: transparent; border: none; min-width: 24px; padding: 0; }
Brantel--CPushButton#m_pCloseBtn:hover { background-color: #4d4d4d; }
)";

} // namespace

CFileChooser::CFileChooser(QWidget *parent, const QString &title)
    : CBaseDialog(parent), m_pFileDialog(new QFileDialog(GetSetUpUiWidget()))
{
    setStyleSheet(StyleSheet());
    setTitleHeight(kTitleHeight);
    SetTitle(title);
    setModal(true);
    m_pFileDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_pFileDialog->setWindowFlags(Qt::Widget);
    m_pFileDialog->setSizeGripEnabled(false);
    SetContentWnd(m_pFileDialog);
    m_pFileDialog->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin);
    // The file dialog's own buttons end it, the title bar's close button
    // rejects the frame.
    connect(m_pFileDialog, &QDialog::finished, this, &QDialog::done);
    resize(kSize);
}

QStringList CFileChooser::Choose()
{
    if (exec() != QDialog::Accepted)
        return QStringList();
    return m_pFileDialog->selectedFiles();
}

QString CFileChooser::StyleSheet()
{
    return QString::fromLatin1(kStyleSheet);
}

} // namespace Brantel
