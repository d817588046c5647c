// Gallery page: line edits and validators.
#include "GalleryPage.h"

#include "pellix/foundation/CPasswordLineEdit.h"
#include "pellix/foundation/CPlaceholdLineEdit.h"
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/foundation/CValidateLineEdit.h"

#include <QFormLayout>
#include <QTextCodec>

namespace {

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
    validate->setText(QStringLiteral("Type / or * here"));
    form->addRow(QStringLiteral("CValidateLineEdit"), validate);

    auto* validateEx = new CValidateLineEditEx(page);
    validateEx->setText(QStringLiteral("No apostrophes either"));
    form->addRow(QStringLiteral("CValidateLineEditEx"), validateEx);

    auto* placeholder = new CPlaceholdLineEdit(page);
    placeholder->setPlaceholderText(QStringLiteral("Device name"));
    placeholder->SetToolTips(QStringLiteral("Up to 32 bytes"));
    form->addRow(QStringLiteral("CPlaceholdLineEdit"), placeholder);

    auto* limited = new CLineEdit(page);
    auto* validator = new CRegExpValidator(8, limited);
    validator->SetTextCodec(QTextCodec::codecForName("GB18030"));
    limited->setValidator(validator);
    limited->setText(QString::fromUtf8("\xe5\x89\x8d\xe9\x97\xa8\xe6\x91\x84\xe5\x83\x8f"));
    form->addRow(QStringLiteral("CRegExpValidator (8 bytes)"), limited);

    auto* integer = new CLineEdit(page);
    integer->setValidator(new CIntValidator(10, 99, integer));
    integer->setText(QStringLiteral("42"));
    form->addRow(QStringLiteral("CIntValidator (10..99)"), integer);
    return page;
}

const GalleryPageRegistrar registrar("Edits", 40, &MakeEditsPage);

}  // namespace
