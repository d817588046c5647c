/*
 * A line edit that refuses text matching a regular expression. Each change is tested; a match puts
 * back the last accepted text and shows a tool tip. Only accepted text that has changed is passed
 * on through SignalTextChanged. By default the expression forbids the characters in
 * kFileNameCharacters, and CValidateLineEditEx also forbids the apostrophe.
 */
#include "pellix/foundation/CValidateLineEdit.h"
#include "pellix/dialogs/CToolTip.h"

#include <QStringList>

namespace Pellix {

namespace {
const QString kFileNameCharacters = QStringLiteral("\\/:*?\"<>|");
}

// Builds an alternation of single escaped characters, so "ab" gives "(a|b)" and any one of them
// anywhere in the text counts as a match.
QRegExp CValidateLineEdit::ForbiddenCharacters(const QString& characters)
{
    QStringList alternatives;
    for (const QChar c : characters) {
        alternatives.append(QRegExp::escape(QString(c)));
    }
    return QRegExp(QLatin1Char('(') + alternatives.join(QLatin1Char('|')) + QLatin1Char(')'), Qt::CaseSensitive,
                   QRegExp::RegExp);
}

CValidateLineEdit::CValidateLineEdit(QWidget* parent)
    : CLineEdit(parent), m_regExp(ForbiddenCharacters(kFileNameCharacters))
{
    connect(this, &QLineEdit::textChanged, this, &CValidateLineEdit::OnTextChanged);
}

CValidateLineEdit::~CValidateLineEdit() = default;

void CValidateLineEdit::SetRegExp(const QRegExp& exp, const QString& tip)
{
    m_regExp = exp;
    m_strTipText = tip;
    m_bCustomTip = true;
}

void CValidateLineEdit::OnTextChanged(const QString& text)
{
    if (m_regExp.indexIn(text, 0) < 0) {
        if (text != m_strLastText) {
            m_strLastText = text;
            emit SignalTextChanged(text);
        }
        return;
    }
    // The reverted text fires textChanged again, but it has no match and equals m_strLastText, so
    // no second signal is emitted.
    setText(m_strLastText);
    const QString tip = m_bCustomTip ? m_strTipText
                                     : tr("Input cannot contain any of the following characters:") +
                                           QStringLiteral("\n / \\ : * ? \" < > |");
    CToolTip::ShowText(mapToGlobal(QPoint(0, 0)), tip);
}

CValidateLineEditEx::CValidateLineEditEx(QWidget* parent) : CValidateLineEdit(parent)
{
    SetRegExp(ForbiddenCharacters(QLatin1Char('\'') + kFileNameCharacters),
              tr("Input cannot contain any of the following characters:") + QStringLiteral("\n ' / \\ : * ? \" < > |"));
}

CValidateLineEditEx::~CValidateLineEditEx() = default;

}  // namespace Pellix
