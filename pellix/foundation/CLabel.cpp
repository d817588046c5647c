/*
 * Label that shows its text followed by a separate punctuation suffix and emits signals for
 * presses, double clicks, entering and leaving.
 */
#include "pellix/foundation/CLabel.h"

#include <QEvent>

namespace Pellix {

CLabel::CLabel(QWidget* parent) : QLabel(parent) {}

CLabel::CLabel(const QString& text, QWidget* parent) : QLabel(text, parent), m_strText(text) {}

CLabel::~CLabel() = default;

void CLabel::SetText(const QString& text)
{
    // Text and punctuation are kept apart so either can change alone: "Name" with ":" shows
    // "Name:".
    m_strText = text;
    setText(m_strText + m_strPunctuation);
}

void CLabel::SetPunctuation(const QString& punctuation)
{
    m_strPunctuation = punctuation;
    setText(m_strText + m_strPunctuation);
}

bool CLabel::event(QEvent* event)
{
    // A disabled label emits nothing but still passes every event to QLabel.
    if (isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            emit SignalMouseClicked();
            break;
        case QEvent::MouseButtonDblClick:
            emit SignalDoubleClicked();
            break;
        case QEvent::Enter:
            emit SignalMouseEnter();
            break;
        case QEvent::Leave:
            emit SignalMouseLeave();
            break;
        default:
            break;
        }
    }
    return QLabel::event(event);
}

}  // namespace Pellix
