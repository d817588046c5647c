/*
 * A search field that hosts an inner CFilterLineEdit, which fills a zero-margin grid inside a
 * widget pinned to 30 pixels high. The constructor builds the child through the form record, gives
 * it a "Search" placeholder and a 24-pixel left button icon, and re-emits the child's filter
 * change and Return key as this widget's SignalFilterChanged and SignalSearch. Every other method
 * forwards to the inner line edit, so text, focus, selection and length limits all live there and
 * not in this widget's own line edit.
 */
#include "pellix/foundation/CSearchLineEdit.h"

#include <QGridLayout>
#include <QIcon>

namespace Pellix {

// The form record: its widgets are children of the search line edit.
class CSearchLineEditUi {
public:
    // Both pointers stay null until setupUi runs; the widgets they point to are parented to the
    // form, so Qt deletes them, not this record.
    QGridLayout* gridLayout = nullptr;
    CFilterLineEdit* m_pFilterLineEdit = nullptr;

    void setupUi(QWidget* form)
    {
        // A name given before setup is kept; the default is set only when none exists.
        if (form->objectName().isEmpty()) {
            form->setObjectName(QStringLiteral("CSearchLineEditUi"));
        }
        form->resize(224, 30);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHorizontalStretch(0);
        policy.setVerticalStretch(0);
        policy.setHeightForWidth(form->sizePolicy().hasHeightForWidth());
        form->setSizePolicy(policy);
        // Equal minimum and maximum heights fix the height at 30 while the width stays free up to
        // QWIDGETSIZE_MAX.
        form->setMinimumSize(QSize(0, 30));
        form->setMaximumSize(QSize(16777215, 30));
        form->setWindowTitle(QStringLiteral("Form"));
        gridLayout = new QGridLayout(form);
        gridLayout->setSpacing(0);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);
        m_pFilterLineEdit = new CFilterLineEdit(form);
        m_pFilterLineEdit->setObjectName(QStringLiteral("m_pFilterLineEdit"));
        // Expanding vertically makes the child fill the whole 30-pixel row.
        m_pFilterLineEdit->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
        gridLayout->addWidget(m_pFilterLineEdit, 0, 0, 1, 1);
        // Auto-connects any slot on the form named on_m_pFilterLineEdit_<signal>, which is why the
        // child's object name matters.
        QMetaObject::connectSlotsByName(form);
    }
};

CSearchLineEdit::CSearchLineEdit(QWidget* parent) : CFancyLineEdit(parent), ui(new CSearchLineEditUi)
{
    ui->setupUi(this);
    ui->m_pFilterLineEdit->setPlaceholderText(tr("Search"));
    // When the icon theme has no "Search" entry, the bundled resource icon is used.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("Search"),
                                        QIcon(QStringLiteral(":/Public/TreePublic/TreePublic_Search_nor.svg")));
    ui->m_pFilterLineEdit->SetButtonPixmap(CFancyLineEdit::Left, icon.pixmap(24, 24));
    ui->m_pFilterLineEdit->SetButtonVisible(CFancyLineEdit::Left, true);
    // Signal-to-signal connections, so receivers of this widget never need the inner child.
    connect(ui->m_pFilterLineEdit, &CFilterLineEdit::SignalFilterChanged, this, &CSearchLineEdit::SignalFilterChanged);
    connect(ui->m_pFilterLineEdit, &QLineEdit::returnPressed, this, &CSearchLineEdit::SignalSearch);
}

// Only the record is deleted here; the widgets it points to are children of this widget.
CSearchLineEdit::~CSearchLineEdit() { delete ui; }

void CSearchLineEdit::SetPlaceholderText(const QString& text) { ui->m_pFilterLineEdit->setPlaceholderText(text); }

QString CSearchLineEdit::GetCurrentFilterText() { return ui->m_pFilterLineEdit->text(); }

void CSearchLineEdit::SetCurrentFilterText(const QString& text) const { ui->m_pFilterLineEdit->setText(text); }

void CSearchLineEdit::SetFocusToLineEdit() { ui->m_pFilterLineEdit->setFocus(); }

bool CSearchLineEdit::LineEditHasFocus() { return ui->m_pFilterLineEdit->hasFocus(); }

void CSearchLineEdit::SetSelectContent(int start, int length) { ui->m_pFilterLineEdit->setSelection(start, length); }

void CSearchLineEdit::SetTooltipToLineEdit(const QString& text) { ui->m_pFilterLineEdit->setToolTip(text); }

void CSearchLineEdit::SetMaxLineEditLength(int length) { ui->m_pFilterLineEdit->SetMaxLineEditLength(length); }

void CSearchLineEdit::ClearFilterText() { ui->m_pFilterLineEdit->clear(); }

void CSearchLineEdit::SetFocusToButton() {}

// The returned widget stays owned by this search field; callers must not delete it.
CFilterLineEdit* CSearchLineEdit::FilterLineEdit() const { return ui->m_pFilterLineEdit; }

}  // namespace Pellix
