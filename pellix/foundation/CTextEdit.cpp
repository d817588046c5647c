/*
 * CTextEdit caps its plain text at a byte count, measured in the GUI text codec. After each change
 * it removes characters before the cursor, or from the end, until the encoding fits, writes the
 * result back and restores the cursor. It then emits SignalTextChanged with the kept text. A
 * correcting flag makes the write-back's own textChanged return early. CValidateTextEdit replaces
 * that handler with one that also drops a forbidden trailing character and shows a tooltip.
 */
#include "pellix/foundation/CTextEdit.h"
#include "pellix/dialogs/CToolTip.h"
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"
#include "pellix/foundation/GuiText.h"
#include "pellix/foundation/Utility.h"

#include <QTextCursor>

namespace Pellix {

namespace {
int CharacterSizeBefore(const QString& text, int pos)
{
    // Returns 2 when the character before pos is a surrogate pair, so an emoji is removed whole
    // rather than half.
    return (pos >= 2 && text.at(pos - 1).isLowSurrogate() && text.at(pos - 2).isHighSurrogate()) ? 2 : 1;
}
}  // namespace

CTextEdit::CTextEdit(QWidget* parent) : QTextEdit(parent) { Init(); }

CTextEdit::CTextEdit(const QString& text, QWidget* parent) : QTextEdit(text, parent) { Init(); }

CTextEdit::~CTextEdit() = default;

void CTextEdit::Init()
{
    // Tab moves focus instead of inserting a tab character.
    setTabChangesFocus(true);
    setVerticalScrollBar(new CVerScrollBar(this));
    setHorizontalScrollBar(new CHorScrollBar(this));
    m_pTextCodec = GetGuiTextCodec();
    connect(this, &QTextEdit::textChanged, this, &CTextEdit::OnTextChanged);
}

void CTextEdit::SetMaxTextLength(int length)
{
    if (length != m_iMaxTextLength) {
        m_iMaxTextLength = length;
    }
}

void CTextEdit::CutToByteLimit(QString& text, int& pos, int maxBytes, QTextCodec* codec)
{
    // A negative limit leaves the text untouched.
    if (maxBytes < 0) {
        return;
    }
    if (text.size() > maxBytes) {
        int keep = maxBytes;
        // The quick cut keeps maxBytes UTF-16 units, stepping back one so no lone high surrogate
        // is left.
        if (keep > 0 && text.at(keep - 1).isHighSurrogate()) {
            --keep;
        }
        text.truncate(keep);
    }
    pos = qBound(0, pos, text.size());
    // With a UTF-8 codec and a 5-byte limit, "abécd" with the cursor after é is 6 bytes, so é
    // goes: the text becomes "abcd" with the cursor at 2.
    while (ConvertFromUnicode(text, codec).size() > maxBytes) {
        if (pos > 0) {
            const int n = CharacterSizeBefore(text, pos);
            pos -= n;
            text.remove(pos, n);
        } else {
            // Nothing before the cursor (text set by program): cut the end.
            text.chop(CharacterSizeBefore(text, text.size()));
        }
    }
}

void CTextEdit::ApplyCorrectedText(const QString& text, int pos)
{
    // setPlainText clears undo history, so it is called only when the text really changed.
    if (text != toPlainText()) {
        m_bCorrecting = true;
        setPlainText(text);  // plain text stays plain, whatever markup it holds
        m_bCorrecting = false;
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(qBound(0, pos, text.size()));
    setTextCursor(cursor);
}

void CTextEdit::OnTextChanged()
{
    if (m_bCorrecting) {
        return;
    }
    // -1 means no limit: the text passes through untouched.
    if (m_iMaxTextLength == -1) {
        emit SignalTextChanged(toPlainText());
        return;
    }
    int pos = textCursor().position();
    QString text = toPlainText();
    CutToByteLimit(text, pos, m_iMaxTextLength, m_pTextCodec);
    ApplyCorrectedText(text, pos);
    emit SignalTextChanged(text);
}

CValidateTextEdit::CValidateTextEdit(QWidget* parent) : CTextEdit(parent), m_pTextCodec(GetGuiTextCodec())
{
    // One signal per change, carrying the corrected text.
    disconnect(this, &QTextEdit::textChanged, this, nullptr);
    connect(this, &QTextEdit::textChanged, this, &CValidateTextEdit::OnTextChanged);
}

CValidateTextEdit::~CValidateTextEdit() = default;

// This sets the subclass's own limit, which is the one its handler reads.
void CValidateTextEdit::SetMaxTextLength(int length) { m_iMaxTextLength = length; }

void CValidateTextEdit::OnTextChanged()
{
    if (IsCorrecting()) {
        return;
    }
    if (m_iMaxTextLength == -1) {
        emit SignalTextChanged(toPlainText());
        return;
    }
    int pos = textCursor().position();
    QString text = toPlainText();
    CutToByteLimit(text, pos, m_iMaxTextLength, m_pTextCodec);
    static const QString kForbidden = QStringLiteral("/*\\:?<>|\"");
    if (!text.isEmpty() && kForbidden.contains(text.back())) {
        // The refused character itself goes, wherever the cursor is.
        text.chop(1);
        // The cursor is pulled back if it sat past the new end.
        pos = qMin(pos, text.size());
        // The tip appears at the widget's top-left corner in screen coordinates.
        CToolTip::ShowText(mapToGlobal(QPoint(0, 0)), tr("Input cannot contain any of the following characters:") +
                                                          QStringLiteral("\n / \\ : * ? \" < > |"));
    }
    ApplyCorrectedText(text, pos);
    emit SignalTextChanged(text);
}

}  // namespace Pellix
