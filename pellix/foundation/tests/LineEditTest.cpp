/*
 * Tests the validating and special-purpose line edits. The validator table calls validate directly
 * with a GB18030 codec, where one CJK character counts as two bytes. It checks the returned state,
 * the corrected text and the corrected cursor. The other tests drive real edits with QTest key
 * clicks, the clipboard and synthetic focus events, checking signals, tooltips and the shared
 * CToolTip. The fixture hides that tooltip after each test so it cannot leak into the next.
 */
#include "pellix/dialogs/CToolTip.h"
#include "pellix/foundation/CPasswordLineEdit.h"
#include "pellix/foundation/CPlaceholdLineEdit.h"
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/foundation/CValidateLineEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

namespace {

using namespace Pellix;

QTextCodec* Gb() { return QTextCodec::codecForName("GB18030"); }
const QString kZhong = QString::fromUtf8("\xe4\xb8\xad");  // one CJK character, 2 bytes in GB18030

// One validate call: the byte limit (-1 for none), an optional pattern of content to remove, the
// input and cursor passed in, and the state, text and cursor expected back.
struct ValidateCase {
    const char* name;
    int maxBytes;
    const char* pattern;  // nullptr: ".*"
    QString input;
    int pos;
    QValidator::State state;
    QString output;
    int outPos;
};

TEST(CRegExpValidator, TypedAndPastedInputTable)
{
    const QString zh2 = kZhong + kZhong;
    // Traces: with 4 bytes and the cursor after a third CJK character, that character is cut and
    // the cursor moves back to 2. For "abXYZcd" with the cursor at 5, the text before the cursor
    // is cut to "ab" and the tail "cd" is kept, leaving the cursor at 2. With the cursor at 0
    // nothing before it can be cut, so the result is Invalid and unchanged. Blanks matching the "
    // " pattern are removed, giving Intermediate.
    const ValidateCase cases[] = {
        {"two CJK fit 4 bytes", 4, nullptr, zh2, 2, QValidator::Acceptable, zh2, 2},
        {"third CJK cut", 4, nullptr, zh2 + kZhong, 3, QValidator::Intermediate, zh2, 2},
        {"paste at end cut to fit", 4, nullptr, "abcdefgh", 8, QValidator::Intermediate, "abcd", 4},
        {"paste in middle keeps tail", 4, nullptr, "abXYZcd", 5, QValidator::Intermediate, "abcd", 2},
        {"nothing before cursor", 4, nullptr, "abcdef", 0, QValidator::Invalid, "abcdef", 0},
        {"no limit", -1, nullptr, QString(300, 'x'), 300, QValidator::Acceptable, QString(300, 'x'), 300},
        {"typed blank removed", -1, " ", "ab ", 3, QValidator::Intermediate, "ab", 2},
        {"no forbidden content", -1, " ", "abc", 3, QValidator::Acceptable, "abc", 3},
        {"pasted blanks removed", -1, " ", "a b c", 5, QValidator::Intermediate, "abc", 3},
        {"limit and pattern", 3, "x", "abcd", 4, QValidator::Intermediate, "abc", 3},
    };
    for (const ValidateCase& c : cases) {
        // Rows without a pattern use ".*", and in those rows nothing is removed by it; only the
        // byte limit acts.
        CRegExpValidator validator(c.maxBytes, c.pattern ? QRegExp(QString::fromLatin1(c.pattern)) : QRegExp(".*"));
        validator.SetTextCodec(Gb());
        QString input = c.input;
        int pos = c.pos;
        EXPECT_EQ(validator.validate(input, pos), c.state) << c.name;
        EXPECT_EQ(input, c.output) << c.name;
        EXPECT_EQ(pos, c.outPos) << c.name;
    }
}

TEST(CRegExpValidator, LineEditCannotBeFilledPastTheLimit)
{
    CLineEdit edit;
    // Keys typed past 4 bytes are dropped, and a 10-digit paste is cut to its first four digits
    // with the cursor at the end.
    auto* validator = new CRegExpValidator(4, &edit);
    validator->SetTextCodec(Gb());
    edit.setValidator(validator);
    QTest::keyClicks(&edit, "abcdef");
    EXPECT_EQ(edit.text(), "abcd");

    edit.clear();
    QApplication::clipboard()->setText("0123456789");
    edit.paste();
    EXPECT_EQ(edit.text(), "0123");
    EXPECT_EQ(edit.cursorPosition(), 4);
}

TEST(CIntValidator, StrictRangeTable)
{
    // Strict range: "1" is Invalid for 10..99 even though it could grow into the range, while the
    // empty string is Intermediate. "-" is Intermediate only when the bottom is negative, and a
    // trailing blank is refused.
    const struct {
        int bottom, top;
        const char* input;
        QValidator::State state;
    } cases[] = {
        {10, 99, "", QValidator::Intermediate}, {10, 99, "1", QValidator::Invalid},
        {10, 99, "10", QValidator::Acceptable}, {10, 99, "99", QValidator::Acceptable},
        {10, 99, "100", QValidator::Invalid},   {10, 99, "5 ", QValidator::Invalid},
        {10, 99, "-", QValidator::Invalid},     {-5, 5, "-", QValidator::Intermediate},
        {-5, 5, "-3", QValidator::Acceptable},  {-5, 5, "x", QValidator::Invalid},
    };
    for (const auto& c : cases) {
        CIntValidator validator(c.bottom, c.top);
        QString input = QString::fromLatin1(c.input);
        int pos = 0;
        EXPECT_EQ(validator.validate(input, pos), c.state) << c.bottom << ".." << c.top << " '" << c.input << "'";
    }
}

// Fixture whose teardown hides the shared tooltip that refused input shows.
class ValidateLineEditTest : public ::testing::Test {
protected:
    void TearDown() override { CToolTip::HideTipImmediately(); }
};

TEST_F(ValidateLineEditTest, ForbiddenCharactersRestoreLastText)
{
    CValidateLineEdit edit;
    edit.show();
    QSignalSpy changed(&edit, &CValidateLineEdit::SignalTextChanged);
    // Refused text reverts to the last accepted text, here empty, and shows a tooltip listing the
    // forbidden characters with no change signal. Setting the same accepted text again emits no
    // second signal, and this edit accepts the apostrophe.
    edit.setText("a/b");
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(CToolTip::IsVisible());
    EXPECT_TRUE(CToolTip::Text().contains(" / \\ : * ? \" < > |"));
    EXPECT_EQ(changed.count(), 0);

    edit.setText("abc");
    EXPECT_EQ(changed.count(), 1);
    // A typed '*' is refused as well, and the text stays "abc".
    QTest::keyClick(&edit, Qt::Key_Asterisk);
    EXPECT_EQ(edit.text(), "abc");
    edit.setText("abc");
    EXPECT_EQ(changed.count(), 1);
    edit.setText("it's");
    EXPECT_EQ(edit.text(), "it's");
}

TEST_F(ValidateLineEditTest, CustomPatternReplacesDefault)
{
    CValidateLineEdit edit;
    // The custom pattern replaces the default set, so '/' is accepted and only '#' is refused. Its
    // message becomes the tooltip text.
    edit.SetRegExp(QRegExp("#"), "No hashes");
    edit.setText("a/b");
    EXPECT_EQ(edit.text(), "a/b");
    edit.setText("a#b");
    EXPECT_EQ(edit.text(), "a/b");
    EXPECT_EQ(CToolTip::Text(), "No hashes");
}

TEST_F(ValidateLineEditTest, ExtendedEditRefusesApostrophe)
{
    // The extended edit also refuses the apostrophe, and its tooltip ends with a character list
    // that includes it.
    CValidateLineEditEx edit;
    edit.setText("it's");
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(CToolTip::Text().endsWith("\n ' / \\ : * ? \" < > |"));
}

TEST(CPasswordLineEdit, NoClipboardNoMenu)
{
    // Ctrl+V inserts nothing, and Ctrl+A then Ctrl+X neither removes the text nor fills the
    // cleared clipboard.
    CPasswordLineEdit edit;
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit.contextMenuPolicy(), Qt::NoContextMenu);
    QApplication::clipboard()->setText("pasted");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
    QTest::keyClicks(&edit, "secret");
    QApplication::clipboard()->clear();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "secret");
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

// Sends the focus event straight to the widget, so its handler runs without the window system
// moving focus.
void Focus(QWidget* widget, bool in)
{
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(CLineEdit, SignalsCarryTextAndCursor)
{
    QWidget host;
    auto* edit = new CLineEdit(&host);
    host.show();
    QApplication::setActiveWindow(&host);
    QSignalSpy finished(edit, &CLineEdit::SignalEditingFinished);
    QSignalSpy cursor(edit, &CLineEdit::SignalCursorPosition);
    QSignalSpy focusIn(edit, &CLineEdit::SignalFocusIn);
    QSignalSpy focusOut(edit, &CLineEdit::SignalFousOut);
    edit->setText("camera");
    Focus(edit, true);
    EXPECT_EQ(focusIn.count(), 1);
    // A click near the left edge at mid height emits SignalCursorPosition exactly once, with the
    // edit's current position.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
    ASSERT_EQ(cursor.count(), 1);
    EXPECT_EQ(cursor.at(0).at(0).toInt(), edit->cursorPosition());
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_GE(finished.count(), 1);
    // Both editing-finished (on Return) and SignalFousOut (on focus loss) carry the edit's text.
    EXPECT_EQ(finished.at(0).at(0).toString(), "camera");
    Focus(edit, false);
    ASSERT_EQ(focusOut.count(), 1);
    EXPECT_EQ(focusOut.at(0).at(0).toString(), "camera");
}

TEST(CPlaceholdLineEdit, ToolTipAlternates)
{
    QWidget host;
    // The tooltip shows the placeholder while the edit is unfocused and empty, and the extra tip
    // while focused. After focus leaves with text in the edit, the extra tip stays.
    auto* edit = new CPlaceholdLineEdit(&host);
    host.show();
    QApplication::setActiveWindow(&host);
    edit->setPlaceholderText("Name");
    EXPECT_EQ(edit->toolTip(), "Name");
    edit->SetToolTips("Up to 32 characters");
    Focus(edit, true);
    EXPECT_EQ(edit->toolTip(), "Up to 32 characters");
    Focus(edit, false);
    EXPECT_EQ(edit->toolTip(), "Name");
    Focus(edit, true);
    edit->setText("x");
    Focus(edit, false);
    EXPECT_EQ(edit->toolTip(), "Up to 32 characters");
}

}  // namespace
