// Gallery page: message boxes and waiting dialogs.
#include "GalleryPage.h"

#include "pellix/dialogs/CCancelDialog.h"
#include "pellix/dialogs/CChaseDialog.h"
#include "pellix/dialogs/CWaitWatcher.h"
#include "pellix/dialogs/CWarningDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

class SlowWork {
public:
    void Run() { QThread::msleep(1500); }
};

// A dialog laid into the page so the screenshot shows its look.
template <class Dialog>
Dialog* Embedded(Dialog* dialog)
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
    auto add = [page, row](const char* caption, std::function<void()> action) {
        auto* button = new QPushButton(QString::fromUtf8(caption), page);
        QObject::connect(button, &QPushButton::clicked, page, action);
        row->addWidget(button);
    };
    auto* result = new QLabel(page);
    add("Message", [page] {
        CWarningDlg::ShowMessageInfo(QStringLiteral("Download"), QStringLiteral("The recording was saved."), page);
    });
    add("Confirmation", [page, result] {
        const int answer =
            CWarningDlg::CheckMessageInfo(QStringLiteral("Delete"), QStringLiteral("Delete the selected tasks?"), page);
        result->setText(QStringLiteral("Result: %1").arg(answer));
    });
    add("Waiting (1.5 s of work)", [page] {
        SlowWork work;
        CWaitWatcher::Instance().RunAndWait(&work, &SlowWork::Run, page, QString(), QStringLiteral("Working"));
    });
    add("Cancel dialog", [page] {
        CCancelDialog box(page, QStringLiteral("Exporting recordings..."), QStringLiteral("Cancelling..."));
        QObject::connect(&box, &CCancelDialog::SignalCancel, &box, [&box] { QTimer::singleShot(1000, &box, &QDialog::reject); });
        box.exec();
    });
    row->addWidget(result);
    row->addStretch();
    column->addLayout(row);

    auto* previews = new QGroupBox(QStringLiteral("Previews"), page);
    auto* previewRow = new QHBoxLayout(previews);
    auto* message = Embedded(new CWarningDlg(previews));
    message->SetTitle(QStringLiteral("Delete"));
    message->SetText(QStringLiteral("Delete the selected tasks?"));
    message->SetShowCheckBoxAddName(true, QStringLiteral("Do not ask again"));
    message->SetCloseBtnVisible(true);
    message->setFixedSize(350, 210);
    previewRow->addWidget(message);
    auto* chase = Embedded(new CChaseDialog(previews, QString(), QStringLiteral("Loading..."), true));
    previewRow->addWidget(chase);
    auto* progress = Embedded(new CChaseDialog(previews));
    progress->OnSetProgressValue(42);
    previewRow->addWidget(progress);
    auto* cancel = Embedded(new CCancelDialog(previews, QStringLiteral("Exporting recordings..."),
                                              QStringLiteral("Cancelling...")));
    previewRow->addWidget(cancel);
    previewRow->addStretch();
    column->addWidget(previews);
    column->addStretch();
    return page;
}

const GalleryPageRegistrar registrar("Message boxes", 82, &MakeMessageBoxPage);

}  // namespace
