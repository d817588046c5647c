// Gallery page: message boxes and waiting dialogs.
#include "GalleryPage.h"

#include "pellix/dialogs/CCancelDialog.h"
#include "pellix/dialogs/CChaseDialog.h"
#include "pellix/dialogs/CWaitWatcher.h"
#include "pellix/dialogs/CWarningDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

// The host's waiting animation, as the item views use it.
const QString kWaitingMovie = QStringLiteral(":/Public/Gif/Waiting_M_4.gif");

// Blocks the calling thread for 1500 ms, which gives the waiting dialog something to wait on.
class SlowWork {
public:
    void Run() { QThread::msleep(1500); }
};

// A dialog laid into the page so the screenshot shows its look.
template <class Dialog> Dialog* Embedded(Dialog* dialog)
{
    dialog->setWindowFlags(Qt::Widget);
    dialog->setWindowOpacity(1.0);
    return dialog;
}

QWidget* MakeMessageBoxPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* row = new QHBoxLayout();
    // Adds a button to the top row that runs action on click. With page as the connection context,
    // the action is disconnected when the page is destroyed.
    auto add = [page, row](const char* caption, std::function<void()> action) {
        auto* button = new QPushButton(QString::fromUtf8(caption), page);
        QObject::connect(button, &QPushButton::clicked, page, action);
        row->addWidget(button);
    };
    auto* result = new QLabel(page);
    add("Message", [page] {
        CWarningDlg::ShowMessageInfo(QStringLiteral("Download"), QStringLiteral("The recording was saved."), page);
    });
    // The int returned by CheckMessageInfo is written unchanged into the result label.
    add("Confirmation", [page, result] {
        const int answer =
            CWarningDlg::CheckMessageInfo(QStringLiteral("Delete"), QStringLiteral("Delete the selected tasks?"), page);
        result->setText(QStringLiteral("Result: %1").arg(answer));
    });
    add("Waiting (1.5 s of work)", [page] {
        // work lives on this lambda's stack. RunAndWait gets its address, the member to call, the
        // page as parent, the animation and a caption.
        SlowWork work;
        CWaitWatcher::Instance().RunAndWait(&work, &SlowWork::Run, page, kWaitingMovie, QStringLiteral("Working"));
    });
    add("Cancel dialog", [page] {
        CCancelDialog box(page, QStringLiteral("Exporting recordings..."), QStringLiteral("Cancelling..."));
        // A cancel request schedules reject one second later, which ends exec. With box as the
        // timer's context, the pending call is dropped if box is destroyed first.
        QObject::connect(&box, &CCancelDialog::SignalCancel, &box,
                         [&box] { QTimer::singleShot(1000, &box, &QDialog::reject); });
        box.exec();
    });
    row->addWidget(result);
    row->addStretch();
    column->addLayout(row);

    // The message box on a row of its own: it widens itself when shown, and
    // the waiting dialogs beside it would be pushed off the page.
    auto* previews = new QGroupBox(QStringLiteral("Previews"), page);
    auto* previewGrid = new QGridLayout(previews);
    auto* message = Embedded(new CWarningDlg(previews));
    message->SetTitle(QStringLiteral("Delete"));
    message->SetText(QStringLiteral("Delete the selected tasks?"));
    message->SetShowCheckBoxAddName(true, QStringLiteral("Do not ask again"));
    message->SetCloseBtnVisible(true);
    // Spans all four grid columns of row 0, so the width of the message box does not widen the
    // columns of the row below.
    previewGrid->addWidget(message, 0, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
    auto* chase = Embedded(new CChaseDialog(previews, kWaitingMovie, QStringLiteral("Loading..."), true));
    previewGrid->addWidget(chase, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* progress = Embedded(new CChaseDialog(previews, kWaitingMovie));
    progress->OnSetProgressValue(42);
    previewGrid->addWidget(progress, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    auto* cancel = Embedded(
        new CCancelDialog(previews, QStringLiteral("Exporting recordings..."), QStringLiteral("Cancelling...")));
    previewGrid->addWidget(cancel, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    // Column 3 is empty and stretches, so the three dialogs in row 1 keep their natural widths at
    // the left.
    previewGrid->setColumnStretch(3, 1);
    column->addWidget(previews);
    column->addStretch();
    return page;
}

// Registered under "Message boxes" during static initialisation, in the same way as the other
// gallery pages.
const GalleryPageRegistrar registrar("Message boxes", 82, &MakeMessageBoxPage);

}  // namespace
