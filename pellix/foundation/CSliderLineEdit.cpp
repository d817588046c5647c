/*
 * A frame pairing a horizontal CSlider with a 35-pixel CLineEdit and keeping both in sync. Slider
 * moves write the number into the text. Typed text is clamped to the range and pushed into the
 * slider with the slider's signals blocked, and the text is rewritten only when clamping changed
 * it. An integer validator on the line edit mirrors the slider range, and the range setters update
 * the validator and slider together.
 */
#include "pellix/foundation/CSliderLineEdit.h"
#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/foundation/CSlider.h"

#include <QGridLayout>
#include <QSignalBlocker>

namespace Pellix {

// The widgets are parented to the form, so Qt owns them; the struct only holds pointers.
struct CSliderLineEdit::Ui {
    QGridLayout* gridLayout = nullptr;
    CSlider* horizontalSlider = nullptr;
    CLineEdit* lineEdit = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty()) {
            form->setObjectName(QStringLiteral("UiSliderLineEditClass"));
        }
        form->resize(256, 24);
        form->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(8);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        horizontalSlider = new CSlider(Qt::Horizontal, form);
        horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
        horizontalSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        gridLayout->addWidget(horizontalSlider, 0, 0);
        lineEdit = new CLineEdit(form);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        // Equal minimum and maximum widths fix the line edit at 35 pixels.
        lineEdit->setMinimumSize(35, 0);
        lineEdit->setMaximumSize(35, QWIDGETSIZE_MAX);
        lineEdit->setText(QString());
        gridLayout->addWidget(lineEdit, 0, 1);
    }
};

CSliderLineEdit::CSliderLineEdit(QWidget* parent) : QFrame(parent), m_pUi(new Ui)
{
    m_pUi->setupUi(this);
    connect(m_pUi->horizontalSlider, &QSlider::valueChanged, this, &CSliderLineEdit::OnSliderValueChanged);
    // textEdited fires only for user edits, not for setText, so writing the slider value into the
    // text does not loop back here.
    connect(m_pUi->lineEdit, &QLineEdit::textEdited, this, &CSliderLineEdit::OnTextEditChanged);
    // The initial slider value never emits valueChanged, so the text is filled in by hand.
    m_pUi->lineEdit->setText(QString::number(m_pUi->horizontalSlider->value()));
    // The validator takes the slider range only at construction. Changing the range directly
    // through Slider() leaves the validator out of step; SetMinimum, SetMaximum and SetRange
    // update both.
    m_pValidator = new CIntValidator(m_pUi->horizontalSlider->minimum(), m_pUi->horizontalSlider->maximum(), this);
    m_pUi->lineEdit->setValidator(m_pValidator);
}

CSliderLineEdit::~CSliderLineEdit() = default;

void CSliderLineEdit::SetMinimum(int minimum)
{
    m_pValidator->setBottom(minimum);
    m_pUi->horizontalSlider->setMinimum(minimum);
}

void CSliderLineEdit::SetMaximum(int maximum)
{
    m_pValidator->setTop(maximum);
    m_pUi->horizontalSlider->setMaximum(maximum);
}

void CSliderLineEdit::SetRange(int minimum, int maximum)
{
    m_pValidator->setRange(minimum, maximum);
    m_pUi->horizontalSlider->setRange(minimum, maximum);
}

int CSliderLineEdit::Minimum() const { return m_pUi->horizontalSlider->minimum(); }

int CSliderLineEdit::Maximum() const { return m_pUi->horizontalSlider->maximum(); }

void CSliderLineEdit::SetEditEnable(bool enable) { m_pUi->lineEdit->setReadOnly(!enable); }

CSlider* CSliderLineEdit::Slider() const { return m_pUi->horizontalSlider; }

CLineEdit* CSliderLineEdit::LineEdit() const { return m_pUi->lineEdit; }

void CSliderLineEdit::OnSliderValueChanged(int iValue) { m_pUi->lineEdit->setText(QString::number(iValue)); }

void CSliderLineEdit::OnTextEditChanged(const QString& text)
{
    // Empty or non-numeric text gives 0, which is then clamped. With a range of 10..100, typing 5
    // sets the slider to 10.
    const int typed = text.toInt();
    const int value = qMin(qMax(typed, Minimum()), Maximum());
    {
        // Blocking stops OnSliderValueChanged from rewriting the text mid-typing; it also hides
        // this change from every other valueChanged receiver and the tooltip.
        QSignalBlocker blocker(m_pUi->horizontalSlider);
        m_pUi->horizontalSlider->setValue(value);
    }
    // Unclamped text is left as typed, so "007" stays "007" while the slider shows 7.
    if (typed != value) {
        m_pUi->lineEdit->setText(QString::number(value));
    }
}

}  // namespace Pellix
