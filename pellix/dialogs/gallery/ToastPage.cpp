// Gallery page: fading container and toast.
#include "GalleryPage.h"

#include "pellix/dialogs/CAutoShader.h"
#include "pellix/dialogs/CFancyContainerWidget.h"
#include "pellix/dialogs/CFancyDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Pellix::CAutoShader;
using Pellix::CFancyContainerWidget;
using Pellix::CFancyDialog;

QWidget* MakeToastPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        new QLabel(QStringLiteral("Toasts fade out over four seconds; resting the mouse on one holds it."), page));
    auto* row = new QHBoxLayout();
    auto* replace = new QPushButton(QStringLiteral("Toast (replace)"), page);
    auto* append = new QPushButton(QStringLiteral("Toast (append)"), page);
    auto* fading = new QPushButton(QStringLiteral("Fading container"), page);
    row->addWidget(replace);
    row->addWidget(append);
    row->addWidget(fading);
    row->addStretch();
    column->addLayout(row);
    QObject::connect(replace, &QPushButton::clicked, page, [page] {
        // The two toast buttons differ only in their text and mode. The appended text begins with
        // a space.
        CFancyDialog::ShowEffect(QStringLiteral("Settings saved."), page, QString(), CFancyDialog::ReplaceMode);
    });
    QObject::connect(append, &QPushButton::clicked, page, [page] {
        CFancyDialog::ShowEffect(QStringLiteral(" One more line."), page, QString(), CFancyDialog::AppendMode);
    });
    QObject::connect(fading, &QPushButton::clicked, page, [page] {
        // Each click makes a new shader and container, both children of the page. The connections
        // below tear them down once the fade ends.
        auto* shader = new CAutoShader(page);
        auto* container = new CFancyContainerWidget(page, shader);
        container->setAttribute(Qt::WA_DeleteOnClose);
        auto* text = new QLabel(QStringLiteral("This container fades in two seconds."), container);
        container->SetContentWidget(text);
        container->SetContentMargin(8, 12, 12, 8);
        container->resize(300, 90);
        shader->SetShadeDuration(2000);
        // The shader's finished signal closes the container, and WA_DeleteOnClose then deletes it.
        QObject::connect(shader, &CAutoShader::SignalShadeActionFinished, container, &QWidget::close);
        // Deleting the container schedules the shader's deletion, so repeated clicks leave no
        // shaders on the page.
        QObject::connect(container, &QObject::destroyed, shader, &QObject::deleteLater);
        // Shown before StartAutoShade, so the container is already visible when the fade begins.
        container->show();
        shader->StartAutoShade();
    });

    // Standing previews laid into the page.
    auto* previews = new QGroupBox(QStringLiteral("Previews"), page);
    auto* previewRow = new QHBoxLayout(previews);
    auto* toast = new CFancyDialog(previews);
    // Qt::Widget lays the toast into the row instead of making it a window. The icon label is
    // hidden below, so only the text shows.
    toast->setWindowFlags(Qt::Widget);
    toast->setStyleSheet(QStringLiteral("background: #303030; color: white;"));
    toast->GetInfoLabel()->setText(QStringLiteral("Recording exported to the download folder."));
    toast->GetIconLabel()->hide();
    previewRow->addWidget(toast);
    auto* container = new CFancyContainerWidget(previews);
    container->setWindowFlags(Qt::Widget);
    container->SetContentWidget(new QLabel(QStringLiteral("Container content"), container));
    // The fixed size gives the preview a set box, instead of the size the row layout would take
    // from the widget's size hint.
    container->setFixedSize(260, 80);
    previewRow->addWidget(container);
    previewRow->addStretch();
    column->addWidget(previews);
    column->addStretch();
    return page;
}

const GalleryPageRegistrar registrar("Toast", 85, &MakeToastPage);

}  // namespace
