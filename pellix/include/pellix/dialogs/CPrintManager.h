// Owns the process's printer and runs Qt's print and print-preview dialogs
// for a text edit. The printer and the settings chosen in the dialogs stay
// for later prints. GUI thread only.
#pragma once
#include "pellix/PellixExport.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QPrinter;
class QTextEdit;

namespace Pellix {

class PELLIX_EXPORT CPrintManager : public QObject {
    Q_OBJECT
public:
    explicit CPrintManager(QObject* parent = nullptr);
    ~CPrintManager() override;

    void Print(QTextEdit* edit);
    void PrintPreview(QTextEdit* edit);
    // The printer, made on first use.
    QPrinter* Printer();

    // Tests only: runs on each printer as it is made (to send it to a PDF file).
    using PrinterSetup = std::function<void(QPrinter& printer)>;
    static void SetPrinterSetupForTest(PrinterSetup setup);

private Q_SLOTS:
    void OnPrintPreview(QPrinter* pPrint);

private:
    void InitPrinter();

    QPrinter* m_pPrinter = nullptr;
    QPointer<QTextEdit> m_pTextEdit;
};

}  // namespace Pellix
