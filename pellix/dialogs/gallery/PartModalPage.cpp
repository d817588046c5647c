// Gallery page: the part-modal dialog.
#include "GalleryPage.h"

#include "pellix/dialogs/CPartModalDialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Pellix::CPartModalDialog;

QWidget* MakePartModalPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("The upper editor is blocked for three seconds; the lower one and "
                                                "the rest of the window stay usable."),
                                 page));
    auto* blocked = new QTextEdit(QStringLiteral("Covered part"), page);
    auto* free = new QTextEdit(QStringLiteral("Free part"), page);
    auto* button = new QPushButton(QStringLiteral("Block the upper part"), page);
    column->addWidget(button);
    column->addWidget(blocked);
    column->addWidget(free);

    // Each call makes a new dialog parented to the upper editor, with a translucent dark
    // background and white label text.
    auto cover = [blocked](const QString& text) {
        auto* dialog = new CPartModalDialog(blocked);
        // WA_StyledBackground makes the widget paint the style sheet's background, which is the
        // rgba fill set on the next line.
        dialog->setAttribute(Qt::WA_StyledBackground);
        dialog->setStyleSheet(QStringLiteral("Pellix--CPartModalDialog { background: rgba(0, 0, 0, 110); }"
                                             "QLabel { color: white; font-size: 16px; }"));
        dialog->GetLabel()->setText(text);
        return dialog;
    };
    QObject::connect(button, &QPushButton::clicked, page, [cover] {
        CPartModalDialog* dialog = cover(QStringLiteral("Waiting..."));
        // Scheduled before Exec is called, since Exec may not return until the dialog closes. The
        // dialog is the timer's context, so the timer is dropped if the dialog is destroyed
        // earlier.
        QTimer::singleShot(3000, dialog, &QWidget::close);
        dialog->Exec();
    });
    // A standing cover, so the screenshot shows one.
    cover(QStringLiteral("Covered by a part-modal dialog"))->show();
    return page;
}

const GalleryPageRegistrar registrar("Part-modal dialog", 84, &MakePartModalPage);

}  // namespace
