// Gallery page: the toolkit's tool tip.
#include "GalleryPage.h"

#include "pellix/dialogs/CToolTip.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget* MakeToolTipPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Click a button to show its tip under the pointer."), page));
    // Three tips: plain text, rich text with markup, and a long text that contains special
    // characters and line breaks.
    const struct {
        const char* caption;
        const char* tip;
    } samples[] = {
        {"Short tip", "Channel 1 is offline"},
        {"Rich text tip", "<b>Recording</b><br/>Started 08:00, 1.50 GB"},
        {"Long tip (expires later)", "Input cannot contain any of the following characters:\n / \\ : * ? \" < > |  "
                                     "and this text goes on long enough to keep the tip for more than eight seconds."},
    };
    for (const auto& sample : samples) {
        auto* button = new QPushButton(QString::fromUtf8(sample.caption), page);
        const QString tip = QString::fromUtf8(sample.tip);
        // The button is the connection context, so the connection ends with the button. The tip is
        // placed at the button's bottom-left corner in screen coordinates, just under the button.
        QObject::connect(button, &QPushButton::clicked, button, [button, tip] {
            Pellix::CToolTip::ShowText(button->mapToGlobal(button->rect().bottomLeft()), tip, button);
        });
        column->addWidget(button);
    }
    column->addStretch();
    return page;
}

const GalleryPageRegistrar registrar("Tool tip", 30, &MakeToolTipPage);

}  // namespace
