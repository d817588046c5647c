// Gallery page: labels and text edits.
#include "GalleryPage.h"

#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPaintableLabel.h"
#include "pellix/foundation/CTextBrowser.h"
#include "pellix/foundation/CTextEdit.h"

#include <QFormLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Builds a form with one row per label or text class, in a column whose trailing stretch holds the
// rows at the top.
QWidget* MakeTextPage(QWidget* parent)
{
    using namespace Pellix;
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    column->addLayout(form);
    column->addStretch();

    auto* label = new CLabel(page);
    label->SetText(QStringLiteral("Storage location"));
    // Text and punctuation are set separately on the label.
    label->SetPunctuation(QStringLiteral(":"));
    auto* clicks = new CLabel(QStringLiteral("click me"), page);
    // Clicking the left label rewrites the right one; clicks is the context object, so the lambda
    // never runs once that label is gone.
    QObject::connect(label, &CLabel::SignalMouseClicked, clicks,
                     [clicks] { clicks->SetText(QStringLiteral("clicked")); });
    form->addRow(label, clicks);

    auto* paintable = new CPaintableLabel(page);
    // Left unfilled because the gradient fillRect below covers the whole rectangle.
    QPixmap picture(320, 120);
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 320, 120);
        gradient.setColorAt(0, QColor(40, 60, 90));
        gradient.setColorAt(1, QColor(120, 150, 190));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Draw on me (left button)"));
    }
    paintable->setPixmap(picture);
    form->addRow(QStringLiteral("CPaintableLabel"), paintable);

    auto* browser = new CTextBrowser(page);
    browser->setHtml(QStringLiteral("<h3>Notice</h3><p>The download of <b>Lobby 08:00-09:00</b> has finished.</p>"
                                    "<p>Files are kept in the download folder.</p>"));
    browser->setFixedHeight(110);
    form->addRow(QStringLiteral("CTextBrowser"), browser);

    auto* edit = new CTextEdit(page);
    // The sample text below is 50 characters, longer than the 40 cap.
    edit->SetMaxTextLength(40);
    // setPlainText shows "<b>" and "</b>" as literal characters instead of markup.
    edit->setPlainText(QStringLiteral("Capped at 40 bytes: <b>markup</b> stays plain text"));
    edit->setFixedHeight(70);
    form->addRow(QStringLiteral("CTextEdit (40 bytes)"), edit);

    // The placeholder names the refused characters; the edit's own rules live in
    // CValidateTextEdit.
    auto* validate = new CValidateTextEdit(page);
    validate->SetMaxTextLength(64);
    validate->setPlaceholderText(QStringLiteral("Remark (/ : * ? are refused)"));
    validate->setFixedHeight(70);
    form->addRow(QStringLiteral("CValidateTextEdit"), validate);
    return page;
}

// Registers the builder under "Labels and text" with the number 45.
const GalleryPageRegistrar registrar("Labels and text", 45, &MakeTextPage);

}  // namespace
