/*
 * Holds one high-resolution printer per manager, created on first use and then reused, so settings
 * chosen in one print dialog carry into the next. Print prints the edit only when the dialog is
 * accepted; PrintPreview keeps the edit for paintRequested.
 */
#include "pellix/dialogs/CPrintManager.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextEdit>

namespace Pellix {

namespace {

CPrintManager::PrinterSetup& PrinterSetupForTest()
{
    static CPrintManager::PrinterSetup s_setup;
    return s_setup;
}

}  // namespace

CPrintManager::CPrintManager(QObject* parent) : QObject(parent) {}

CPrintManager::~CPrintManager() { delete m_pPrinter; }

void CPrintManager::SetPrinterSetupForTest(PrinterSetup setup) { PrinterSetupForTest() = std::move(setup); }

void CPrintManager::InitPrinter()
{
    if (m_pPrinter) {
        return;
    }
    m_pPrinter = new QPrinter(QPrinter::HighResolution);
    m_pPrinter->setFullPage(false);
    // A process-wide test hook, if set, configures the printer once at creation; setting it later
    // leaves existing printers unchanged.
    if (const PrinterSetup& setup = PrinterSetupForTest()) {
        setup(*m_pPrinter);
    }
}

QPrinter* CPrintManager::Printer()
{
    InitPrinter();
    return m_pPrinter;
}

void CPrintManager::Print(QTextEdit* edit)
{
    InitPrinter();
    QPrintDialog dialog(m_pPrinter, edit);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (dialog.exec() == QDialog::Accepted && edit) {
        edit->print(m_pPrinter);
    }
}

void CPrintManager::PrintPreview(QTextEdit* edit)
{
    // Each repaint of the preview prints this edit again through OnPrintPreview.
    m_pTextEdit = edit;
    InitPrinter();
    QPrintPreviewDialog preview(m_pPrinter);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &CPrintManager::OnPrintPreview);
    preview.exec();
}

void CPrintManager::OnPrintPreview(QPrinter* pPrint)
{
    if (m_pTextEdit) {
        m_pTextEdit->print(pPrint);
    }
}

}  // namespace Pellix
