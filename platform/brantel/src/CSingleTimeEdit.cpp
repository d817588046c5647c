#include "brantel/CSingleTimeEdit.h"

#include <QTimer>

namespace Brantel {

CSingleTimeEdit::CSingleTimeEdit(QWidget *parent) : CTimeLineEdit(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setWrapping(true);
}

void CSingleTimeEdit::focusInEvent(QFocusEvent *event)
{
    CTimeLineEdit::focusInEvent(event);
    // After the base has placed the cursor.
    QTimer::singleShot(0, this, [this] { setCurrentSection(QDateTimeEdit::HourSection); });
}

} // namespace Brantel
