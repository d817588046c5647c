/*
 * Builds a printable capture sheet as a five-row, two-column table inside a text edit: a merged
 * title row, then time, camera name, a description and an image preview. Each colour setter
 * rebuilds the whole table through LoadPrint, so anything typed into the description is cleared.
 * Cursor and selection changes keep the editor read-only except inside the description value cell.
 * Printing goes through one CPrintManager held in a process-wide guarded pointer; it belongs to
 * the dialog that first printed, and once that dialog is destroyed the pointer reads null and the
 * next print creates a new manager.
 */
#include "pellix/dialogs/CPrintCaptureDialog.h"

#include "pellix/dialogs/CPrintManager.h"
#include "pellix/foundation/CTextEdit.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextTable>

namespace Pellix {

namespace {

// Row 3 holds the "Description Information" label, since the labels fill rows 1 to 4 in order;
// column 1 holds each row's value.
constexpr int kDescriptionRow = 3;
constexpr int kValueColumn = 1;
constexpr qreal kFontPoints = 10;

QPointer<CPrintManager>& ProcessPrintManager()
{
    // Function-local static, created on first call; the QPointer clears itself when the manager is
    // deleted along with its parent.
    static QPointer<CPrintManager> s_manager;
    return s_manager;
}

}  // namespace

struct CPrintCaptureDialog::Ui {
    QGridLayout* gridLayout = nullptr;
    CTextEdit* m_pTextEdit = nullptr;

    void setupUi(QWidget* root)
    {
        if (root->objectName().isEmpty()) {
            root->setObjectName(QStringLiteral("PrintClassUi"));
        }
        root->resize(650, 580);
        root->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        root->setWindowTitle(QCoreApplication::translate("PrintClassUi", "Form"));
        root->setStyleSheet(QStringLiteral("border:none;\n"));
        gridLayout = new QGridLayout(root);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);
        m_pTextEdit = new CTextEdit(root);
        m_pTextEdit->setObjectName(QStringLiteral("m_pTextEdit"));
        m_pTextEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_pTextEdit->setMinimumSize(0, 0);
        // 16777215 is Qt's largest widget size, so this sets no upper bound.
        m_pTextEdit->setMaximumSize(16777215, 16777215);
        m_pTextEdit->setStyleSheet(QStringLiteral("border:1px solid #000000;\nborder-bottom:none;"));
        m_pTextEdit->setFrameShape(QFrame::NoFrame);
        m_pTextEdit->setLineWidth(0);
        gridLayout->addWidget(m_pTextEdit, 0, 0);
    }
};

CPrintCaptureDialog::CPrintCaptureDialog(QWidget* parent) : CBaseDialogWithBottom(parent), m_pUi(new Ui)
{
    m_pUi->setupUi(GetSetUpUiWidget());
    SetTitle(tr("Print Capture"));
    SetCloseBtnVisible(true);
    setFixedSize(650, 580);
    SetConfirmBtnText(tr("Print"));
    // The confirm button, relabelled Print, leads to OnPreview.
    ReConnect(GetConfirmBtn(), SIGNAL(clicked()), this, SLOT(OnPreview()), Qt::AutoConnection);

    CTextEdit* edit = m_pUi->m_pTextEdit;
    // Both signals re-run the read-only decision, so moving the caret or changing a selection
    // unlocks or relocks editing.
    connect(edit, &QTextEdit::cursorPositionChanged, this, &CPrintCaptureDialog::OnUpdateTextEdit);
    connect(edit, &QTextEdit::selectionChanged, this, &CPrintCaptureDialog::OnUpdateTextEdit);
    edit->setAcceptRichText(false);
    edit->setFixedSize(650, 490);
}

CPrintCaptureDialog::~CPrintCaptureDialog() = default;

CTextEdit* CPrintCaptureDialog::TextEdit() const { return m_pUi->m_pTextEdit; }

CPrintManager* CPrintCaptureDialog::PrintManager() { return ProcessPrintManager().data(); }

void CPrintCaptureDialog::SetTitleBackgroundColor(const QColor& color)
{
    m_colorBackgroundTitle = color;
    LoadPrint();
}

void CPrintCaptureDialog::SetNameBackgroundColor(const QColor& color)
{
    m_colorBackgroundName = color;
    LoadPrint();
}

void CPrintCaptureDialog::LoadPrint()
{
    CTextEdit* edit = m_pUi->m_pTextEdit;
    edit->clear();
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::Start);

    QTextTableFormat tableFormat;
    tableFormat.setCellPadding(3);
    tableFormat.setCellSpacing(0);
    tableFormat.setBorder(1);
    tableFormat.setAlignment(Qt::AlignHCenter);
    // Column 0 is fixed at 100 units for the labels; column 1 takes the remaining width.
    tableFormat.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::VariableLength, 0)});
    QTextTable* table = cursor.insertTable(5, 2, tableFormat);
    edit->document()->setUndoRedoEnabled(true);
    // Row 0 spans both columns so the title sits in one cell.
    table->mergeCells(0, 0, 1, 2);

    QTextCharFormat format;
    format.setBackground(QBrush(m_colorBackgroundTitle, Qt::SolidPattern));
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setFontPointSize(kFontPoints);
    QTextTableCell title = table->cellAt(0, 0);
    title.setFormat(format);
    // With a name of "Cam1" the title reads "Cam1 Capture" before translation.
    title.firstCursorPosition().insertText(m_strName + QStringLiteral(" ") + tr("Capture"), format);

    // From here the name colour lies behind the text runs, not whole cells.
    format.setBackground(QBrush(m_colorBackgroundName, Qt::SolidPattern));
    const QString labels[] = {tr("Capture Time"), tr("Camera Name"), tr("Description Information"),
                              tr("Image Preview")};
    // labels[row - 1] maps row 1 to "Capture Time" through row 4 to "Image Preview".
    for (int row = 1; row <= 4; ++row) {
        table->cellAt(row, 0).firstCursorPosition().insertText(labels[row - 1], format);
    }
    // The description value cell, row 3 column 1, gets no text; it is the only cell the user may
    // fill.
    table->cellAt(1, kValueColumn).firstCursorPosition().insertText(m_strTime, format);
    table->cellAt(2, kValueColumn).firstCursorPosition().insertText(m_strName, format);
    QTextImageFormat image;
    image.setName(m_strPixmapPath);
    // The picture is drawn at a fixed 500 by 360, whatever the file's own size.
    image.setWidth(500);
    image.setHeight(360);
    image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    table->cellAt(4, kValueColumn).firstCursorPosition().insertImage(image);
    edit->moveCursor(QTextCursor::Start);  // show the title row, not the picture's end
}

void CPrintCaptureDialog::OnUpdateTextEdit()
{
    CTextEdit* edit = m_pUi->m_pTextEdit;
    // Read-only is set first and lifted only at the end, so every early return leaves the editor
    // locked, including a caret outside the table.
    edit->setReadOnly(true);
    const QTextCursor cursor = edit->textCursor();
    QTextTable* table = cursor.currentTable();
    if (!table) {
        return;
    }
    if (cursor.hasSelection()) {
        // A selection reaching over more than one cell stays read-only.
        const QTextTableCell first = table->cellAt(cursor.selectionStart());
        const QTextTableCell last = table->cellAt(cursor.selectionEnd());
        // A complex selection spans table cells; comparing the start and end cells also rejects a
        // plain selection that crosses a cell boundary.
        if (cursor.hasComplexSelection() || !first.isValid() || !(first == last)) {
            return;
        }
    }
    QTextTableCell cell = table->cellAt(cursor);
    if (cell.row() == kDescriptionRow && cell.column() == kValueColumn) {
        QTextCharFormat format;
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        format.setFontPointSize(kFontPoints);
        // The cell gets a plain 10-point, middle-aligned format with no background before editing
        // is allowed.
        cell.setFormat(format);
        edit->setReadOnly(false);
    }
}

void CPrintCaptureDialog::OnPreview()
{
    QPointer<CPrintManager>& manager = ProcessPrintManager();
    if (!manager) {
        // Parented to this dialog, so it lives only as long as this dialog does and is shared by
        // every other capture dialog meanwhile.
        manager = new CPrintManager(this);
    }
    // Opens the print dialog directly; no preview is shown.
    manager->Print(m_pUi->m_pTextEdit);
}

}  // namespace Pellix
