/*
 * Validators for line edits. CRegExpValidator caps the input's length in bytes as encoded by a
 * text codec, which is the GUI codec unless SetTextCodec replaces it. It also treats its regular
 * expression as forbidden content and cuts every match out of the input. With the pattern ".*" it
 * falls back to plain QRegExpValidator matching. CIntValidator accepts only base-10 integers from
 * bottom to top that contain no space.
 */
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/foundation/GuiText.h"
#include "pellix/foundation/Utility.h"

namespace Pellix {

namespace {
// Removes the character before `pos`, a whole surrogate pair when it ends one.
void RemoveBeforeCursor(QString& input, int& pos)
{
    int count = 1;
    // A high and low surrogate pair is removed together, so a character outside the BMP is never
    // split in half.
    if (pos >= 2 && input.at(pos - 1).isLowSurrogate() && input.at(pos - 2).isHighSurrogate()) {
        count = 2;
    }
    pos -= count;
    input.remove(pos, count);
}
}  // namespace

CRegExpValidator::CRegExpValidator(int iMaxByteLength, QObject* parent)
    : QRegExpValidator(parent), m_iMaxByteLength(iMaxByteLength)
{
    // The ".*" pattern marks "nothing forbidden", and validate checks for this exact pattern text.
    setRegExp(QRegExp(QStringLiteral(".*")));
    InitValidator();
}

CRegExpValidator::CRegExpValidator(const QRegExp& exp, QObject* parent) : QRegExpValidator(exp, parent)
{
    InitValidator();
}

CRegExpValidator::CRegExpValidator(int iMaxByteLength, const QRegExp& exp, QObject* parent)
    : QRegExpValidator(exp, parent), m_iMaxByteLength(iMaxByteLength)
{
    InitValidator();
}

CRegExpValidator::~CRegExpValidator() = default;

void CRegExpValidator::InitValidator() { m_pTextCodec = GetGuiTextCodec(); }

void CRegExpValidator::SetTextCodec(QTextCodec* codec) { m_pTextCodec = codec; }

int CRegExpValidator::ByteLength(const QString& text) const { return ConvertFromUnicode(text, m_pTextCodec).size(); }

QValidator::State CRegExpValidator::validate(QString& input, int& pos) const
{
    // Clamping pos keeps every removal in range.
    pos = qBound(0, pos, input.size());
    // A limit of -1 means no byte limit.
    if (m_iMaxByteLength != -1 && ByteLength(input) > m_iMaxByteLength) {
        // Cut what was just typed or pasted (before the cursor) until the
        // text fits; with nothing left before the cursor, refuse the change.
        while (ByteLength(input) > m_iMaxByteLength) {
            // For example, with a 4-byte limit in a codec of one byte per character, "abcdef" with
            // the cursor at 6 loses f and then e, leaving "abcd" with the cursor at 4.
            if (pos <= 0) {
                return Invalid;
            }
            RemoveBeforeCursor(input, pos);
        }
        return Intermediate;
    }
    if (regExp().pattern() == QLatin1String(".*")) {
        return QRegExpValidator::validate(input, pos);
    }
    QRegExp forbidden = regExp();
    if (forbidden.indexIn(input, 0) < 0) {
        return Acceptable;
    }
    // A typed forbidden character sits just before the cursor and goes; a
    // paste can bring forbidden content elsewhere, which goes as well.
    int at = 0;
    while ((at = forbidden.indexIn(input, 0)) >= 0) {
        const int length = forbidden.matchedLength();
        // An empty match would never shrink the input and the loop would not end, so the input is
        // refused instead.
        if (length <= 0) {
            return Invalid;
        }
        // When the match covers the character just before the cursor, only that one character
        // goes, and the loop searches again.
        if (pos > 0 && at < pos && pos <= at + length) {
            RemoveBeforeCursor(input, pos);
        } else {
            input.remove(at, length);
            if (pos > at) {
                // A removal before the cursor moves the cursor back by the removed length. For
                // example, a match at 2 of length 3 with the cursor at 10 leaves the cursor at 7.
                pos -= qMin(length, pos - at);
            }
        }
    }
    return Intermediate;
}

CIntValidator::CIntValidator(QObject* parent) : QIntValidator(parent) {}

CIntValidator::CIntValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}

CIntValidator::~CIntValidator() = default;

QValidator::State CIntValidator::validate(QString& input, int&) const
{
    // Any space is refused outright, for example " 5".
    if (input.contains(QLatin1Char(' '))) {
        return Invalid;
    }
    if (input.isEmpty() || (bottom() < 0 && input == QLatin1String("-"))) {
        return Intermediate;
    }
    bool ok = false;
    const int value = input.toInt(&ok, 10);
    if (!ok) {
        return Invalid;
    }
    if (value < 0 && bottom() >= 0) {
        return Invalid;
    }
    // Values out of range are Invalid, not Intermediate, so with bottom 10 the first digit "1" is
    // refused.
    return (value >= bottom() && value <= top()) ? Acceptable : Invalid;
}

}  // namespace Pellix
