/*
 * Tests the capture print dialog through its document and the print path. PrintFixture sends every
 * printer to a PDF file in a temporary directory, names the camera and loads the print page.
 * Print() queues a timer that answers the modal QPrintDialog, then clicks the confirm button. The
 * cases check that only the description cell can be edited, that a new title colour rebuilds the
 * page, that a file appears only on accept, and that dialogs share one print manager.
 */
#include "pellix/dialogs/CPrintCaptureDialog.h"
#include "pellix/dialogs/CPrintManager.h"
#include "pellix/foundation/CTextEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextTable>
#include <QTimer>

#include <memory>

namespace {

using Pellix::CPrintCaptureDialog;

// Puts the edit's cursor in cell (row, column); with `toRow` the selection
// runs from there to the start of (toRow, column).
void PlaceCursor(QTextEdit* edit, int row, int column, int toRow = -1)
{
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::Start);
    QTextTable* table = cursor.currentTable();
    // The document's first block may come before the table, so the search tries one block further
    // before asserting that a table exists.
    if (!table) {
        cursor.movePosition(QTextCursor::NextBlock);
        table = cursor.currentTable();
    }
    ASSERT_NE(table, nullptr);
    // Cells are addressed in table coordinates: (3, 1) is the description value that the cases
    // below expect to be editable.
    cursor = table->cellAt(row, column).firstCursorPosition();
    if (toRow >= 0) {
        // KeepAnchor leaves the anchor in (row, column) and moves the position to the start of
        // (toRow, column). The selection then spans both cells, which the "across two cells" case
        // expects to be read-only.
        cursor.setPosition(table->cellAt(toRow, column).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    }
    edit->setTextCursor(cursor);
}

// Every printer this test makes prints into `pdf`.
struct PrintFixture {
    // Members are built first, so pdf already holds a path inside dir when the printer hook
    // captures it.
    PrintFixture()
    {
        const QString path = pdf;
        // The hook is a process-wide setting, so the destructor clears it and later tests get
        // normal printers.
        Pellix::CPrintManager::SetPrinterSetupForTest([path](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
        });
        dialog->SetName("Entrance");
        dialog->SetTime("2026-12-14 09:30:00");
        dialog->LoadPrint();
        dialog->show();
    }
    ~PrintFixture() { Pellix::CPrintManager::SetPrinterSetupForTest(nullptr); }

    // Presses "Print" and answers the print dialog (accept or reject).
    void Print(bool accept)
    {
        bool answered = false;
        // A zero-delay timer fires only once an event loop runs. Here that is the loop of the
        // print dialog opened by the click below, so the lambda finds that dialog as the active
        // modal widget.
        QTimer::singleShot(0, [&answered, accept] {
            auto* box = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            answered = true;
            accept ? box->accept() : box->reject();
        });
        dialog->GetConfirmBtn()->click();
        // The flag proves the print dialog really opened; without it, a click that printed nothing
        // would pass.
        EXPECT_TRUE(answered);
    }

    QTemporaryDir dir;
    QString pdf = dir.filePath("capture.pdf");
    // Declared after dir, so the dialog is destroyed before the temporary directory is removed.
    std::unique_ptr<CPrintCaptureDialog> dialog = std::make_unique<CPrintCaptureDialog>();
};

TEST(PrintCaptureDialog, OnlyTheDescriptionCellTakesTyping)
{
    PrintFixture f;
    QTextEdit* edit = f.dialog->TextEdit();
    EXPECT_TRUE(edit->toPlainText().contains("Entrance Capture"));
    const struct {
        const char* name;
        int row;
        int column;
        int toRow;
        bool editable;
    } cases[] = {
        {"title row", 0, 0, -1, false},       {"time label", 1, 0, -1, false},        {"time value", 1, 1, -1, false},
        {"description", 3, 1, -1, true},      {"description label", 3, 0, -1, false}, {"picture", 4, 1, -1, false},
        {"across two cells", 2, 1, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCursor(edit, c.row, c.column, c.toRow);
        // The cursor's cell decides the editor's read-only state, so each case moves the cursor
        // and then reads that flag.
        EXPECT_EQ(!edit->isReadOnly(), c.editable);
    }
}

TEST(PrintCaptureDialog, NewColourRebuildsTheDocument)
{
    PrintFixture f;
    QTextEdit* edit = f.dialog->TextEdit();
    PlaceCursor(edit, 3, 1);
    ASSERT_FALSE(edit->isReadOnly());
    edit->insertPlainText("front door");
    EXPECT_TRUE(edit->toPlainText().contains("front door"));
    // Writing the colour property alone must rebuild the page: the typed "front door" is gone and
    // the "Camera Name" label is back.
    f.dialog->setProperty("m_colorBackgroundTitle", QColor(Qt::yellow));
    EXPECT_EQ(f.dialog->GetTitleBackgroundColor(), QColor(Qt::yellow));
    EXPECT_FALSE(edit->toPlainText().contains("front door"));
    EXPECT_TRUE(edit->toPlainText().contains("Camera Name"));
}

TEST(PrintCaptureDialog, PrintsOnlyWhenTheUserAccepts)
{
    PrintFixture f;
    // A rejected print dialog writes nothing and leaves the capture dialog open.
    f.Print(false);
    EXPECT_FALSE(QFile::exists(f.pdf));
    EXPECT_TRUE(f.dialog->isVisible());

    f.Print(true);
    QFile pdf(f.pdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The file must begin with the PDF header, which proves the printer hook sent real output to
    // this path.
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    EXPECT_TRUE(f.dialog->isVisible());
}

TEST(PrintCaptureDialog, DialogsShareOnePrintManagerWhileTheFirstLives)
{
    PrintFixture f;
    f.Print(false);
    Pellix::CPrintManager* first = CPrintCaptureDialog::PrintManager();
    ASSERT_NE(first, nullptr);
    // The QPrinter is kept so the check below can show the second dialog reuses this printer and
    // does not make a new one.
    QPrinter* printer = first->Printer();
    {
        CPrintCaptureDialog second;
        second.LoadPrint();
        bool answered = false;
        QTimer::singleShot(0, [&answered] {
            auto* box = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            answered = true;
            box->reject();
        });
        second.GetConfirmBtn()->click();
        EXPECT_TRUE(answered);
        EXPECT_EQ(CPrintCaptureDialog::PrintManager(), first);
        EXPECT_EQ(CPrintCaptureDialog::PrintManager()->Printer(), printer);
    }
    // With no capture dialog left, the shared manager is expected to be gone.
    f.dialog.reset();
    EXPECT_EQ(CPrintCaptureDialog::PrintManager(), nullptr);
}

}  // namespace
