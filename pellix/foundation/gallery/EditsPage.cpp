// Gallery page: line edits and validators.
#include "GalleryPage.h"

#include "pellix/foundation/CFancyLineEdit.h"
#include "pellix/foundation/CPasswordLineEdit.h"
#include "pellix/foundation/CPlaceholdLineEdit.h"
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/foundation/CValidateLineEdit.h"

#include <QFormLayout>
#include <QMenu>
#include <QPainter>
#include <QTextCodec>

namespace {

// Builds the Edits page as one form row per line-edit class, labelled with the class name and
// preset with sample text so each behaviour shows on first display. Every widget has the page, or
// the edit it serves, as parent, so deleting the page deletes them all.
QWidget* MakeEditsPage(QWidget* parent)
{
    using namespace Pellix;
    auto* page = new QWidget(parent);
    auto* form = new QFormLayout(page);

    auto* plain = new CLineEdit(page);
    plain->setText(QStringLiteral("Front door"));
    form->addRow(QStringLiteral("CLineEdit"), plain);

    auto* password = new CPasswordLineEdit(page);
    password->setText(QStringLiteral("secret"));
    form->addRow(QStringLiteral("CPasswordLineEdit"), password);

    auto* validate = new CValidateLineEdit(page);
    validate->setText(QStringLiteral("Camera 01"));
    // The tooltip states the refused characters; the edit's own rules are in CValidateLineEdit,
    // not here.
    validate->setToolTip(QStringLiteral("Typing / or * is refused"));
    form->addRow(QStringLiteral("CValidateLineEdit"), validate);

    auto* validateEx = new CValidateLineEditEx(page);
    validateEx->setText(QStringLiteral("No apostrophes either"));
    form->addRow(QStringLiteral("CValidateLineEditEx"), validateEx);

    auto* placeholder = new CPlaceholdLineEdit(page);
    placeholder->setPlaceholderText(QStringLiteral("Device name"));
    placeholder->SetToolTips(QStringLiteral("Up to 32 bytes"));
    form->addRow(QStringLiteral("CPlaceholdLineEdit"), placeholder);

    auto* limited = new CLineEdit(page);
    // The validator's parent is the edit it checks, so it is destroyed together with that edit;
    // the row label reads the 8 as a byte count.
    auto* validator = new CRegExpValidator(8, limited);
    // The codec is looked up by name and handed to the validator, so its limit is measured in that
    // encoding's bytes, as the row label says.
    validator->SetTextCodec(QTextCodec::codecForName("UTF-8"));
    limited->setValidator(validator);
    limited->setText(QString::fromUtf8("Cam\xc3\xa9ra 1 (cut to 8 bytes)"));
    form->addRow(QStringLiteral("CRegExpValidator (8 bytes)"), limited);

    auto* integer = new CLineEdit(page);
    // Bounds 10 and 99 match the row label, and the preset 42 lies inside them.
    integer->setValidator(new CIntValidator(10, 99, integer));
    integer->setText(QStringLiteral("42"));
    form->addRow(QStringLiteral("CIntValidator (10..99)"), integer);

    // A fresh QPixmap holds undefined pixels, so it is filled transparent before the magnifier is
    // drawn on it.
    QPixmap glass(16, 16);
    glass.fill(Qt::transparent);
    {
        // The painter sits in its own block so it finishes with the pixmap before the pixmap is
        // handed to the button.
        QPainter painter(&glass);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(90, 110, 140), 2));
        painter.drawEllipse(2, 2, 9, 9);
        painter.drawLine(10, 10, 14, 14);
    }
    auto* fancy = new CFancyLineEdit(page);
    fancy->SetButtonPixmap(CFancyLineEdit::Left, glass);
    fancy->SetButtonVisible(CFancyLineEdit::Left, true);
    // The menu's parent is the fancy edit, so it goes when the edit goes.
    auto* menu = new QMenu(fancy);
    menu->addAction(QStringLiteral("Recent search"));
    fancy->SetButtonMenu(CFancyLineEdit::Left, menu);
    fancy->setPlaceholderText(QStringLiteral("Search cameras"));
    form->addRow(QStringLiteral("CFancyLineEdit"), fancy);

    auto* filter = new CFilterLineEdit(page);
    QPixmap cross(16, 16);
    cross.fill(Qt::transparent);
    {
        QPainter painter(&cross);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(120, 120, 120), 2));
        painter.drawLine(4, 4, 12, 12);
        painter.drawLine(12, 4, 4, 12);
    }
    // The filter edit's button is addressed through CFancyLineEdit's Right value, the same enum
    // the search edit above uses.
    filter->SetButtonPixmap(CFancyLineEdit::Right, cross);  // the host normally supplies this icon
    filter->setText(QStringLiteral("lobby"));
    form->addRow(QStringLiteral("CFilterLineEdit"), filter);
    return page;
}

// Registers the builder under the name "Edits" with the number 40; as a namespace-scope constant
// it is constructed during static initialisation, before main runs.
const GalleryPageRegistrar registrar("Edits", 40, &MakeEditsPage);

}  // namespace
