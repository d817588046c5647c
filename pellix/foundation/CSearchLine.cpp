/*
 * A fixed-height search field with clear and search buttons laid out inside its right edge. The
 * clear button shows only while there is text and empties the field. The search button, or Return
 * or Enter, emits SignalSearchButtonClicked, which is chained to SignalSearch, and every text
 * change also emits SignalFilterChanged.
 */
#include "pellix/foundation/CSearchLine.h"

#include "pellix/foundation/CPushButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace Pellix {

CSearchLine::CSearchLine(QWidget* parent) : CLineEdit(parent) { Init(); }

CSearchLine::~CSearchLine() = default;

void CSearchLine::Init()
{
    setFixedHeight(30);
    // The 57 px right margin covers the two 24 px buttons, the 1 px spacing and the 2 px layout
    // margin (51 px), so typed text does not run under the buttons.
    setTextMargins(5, 0, 57, 0);
    setPlaceholderText(tr("Search"));

    m_pClearButton = new CPushButton(this);
    m_pClearButton->setObjectName(QStringLiteral("ptr_clear_button_"));
    m_pClearButton->setFixedSize(24, 24);
    m_pClearButton->hide();
    m_pClearButton->setCursor(Qt::ArrowCursor);
    m_pSearchButton = new CPushButton(this);
    m_pSearchButton->setObjectName(QStringLiteral("ptr_search_button_"));
    m_pSearchButton->setFixedSize(24, 24);
    m_pSearchButton->setCursor(Qt::ArrowCursor);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 3, 2, 3);
    layout->setSpacing(1);
    // The stretch pushes both buttons to the right end.
    layout->addStretch();
    layout->addWidget(m_pClearButton);
    layout->addWidget(m_pSearchButton);
    setLayout(layout);

    connect(m_pClearButton, &QPushButton::clicked, this, &QLineEdit::clear);
    connect(m_pClearButton, &QPushButton::clicked, m_pClearButton, &QWidget::hide);
    connect(m_pSearchButton, &QPushButton::clicked, this, &CSearchLine::SignalSearchButtonClicked);
    connect(this, &QLineEdit::textChanged, this, &CSearchLine::OnTextChanged);
    connect(this, &QLineEdit::textChanged, this, &CSearchLine::SignalFilterChanged);
    connect(this, &CSearchLine::SignalSearchButtonClicked, this, &CSearchLine::SignalSearch);
}

void CSearchLine::SetOutBorders(int left, int top, int right, int bottom)
{
    // Later sides add to what the earlier ones set.
    QString sheet;
    // A negative value leaves that side out; the new sheet replaces the whole style sheet, but if
    // every value is negative the old sheet stays.
    const auto add = [&sheet](int value, const char* side) {
        if (value >= 0) {
            sheet += QStringLiteral("QLineEdit { border-%1: %2px;}").arg(QLatin1String(side)).arg(value);
        }
    };
    add(left, "left");
    add(right, "right");
    add(top, "top");
    add(bottom, "bottom");
    if (!sheet.isEmpty()) {
        setStyleSheet(sheet);
    }
    // Polishing makes the style take up the new sheet at once.
    style()->polish(this);
}

void CSearchLine::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter goes the same way as a click on the search button and is not passed to the base
        // class.
        emit SignalSearchButtonClicked();
        event->accept();
        return;
    }
    CLineEdit::keyPressEvent(event);
}

void CSearchLine::paintEvent(QPaintEvent* event)
{
    CLineEdit::paintEvent(event);
    // While the clear button is visible, a light 1 px line is drawn just right of it, between the
    // two buttons.
    if (!m_pClearButton->isVisible()) {
        return;
    }
    QPainter painter(this);
    QPen pen = painter.pen();
    pen.setColor(QColor(QStringLiteral("#e5e5e5")));
    painter.setPen(pen);
    const QRect r = m_pClearButton->geometry();
    painter.drawLine(r.topRight() + QPoint(1, 0), r.bottomRight() + QPoint(1, 0));
}

// The clear button is shown only while there is text.
void CSearchLine::OnTextChanged(const QString& text) { m_pClearButton->setVisible(!text.isEmpty()); }

}  // namespace Pellix
