/*
 * Exercises the label, paintable label and text edit widgets through synthetic events. Helpers
 * grab a widget to count pure red pixels, drive a press-move-release drag, and type text one code
 * point at a time with key events that carry only text. The byte-limit test switches the global
 * GUI codec to GB18030 before constructing each edit, because the edit reads the codec at
 * construction, and restores the previous codec at the end.
 */
#include "pellix/dialogs/CToolTip.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPaintableLabel.h"
#include "pellix/foundation/CTextBrowser.h"
#include "pellix/foundation/CTextEdit.h"
#include "pellix/foundation/CVerScrollBar.h"
#include "pellix/foundation/GuiText.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>

namespace {

using namespace Pellix;

TEST(CLabel, TextAndPunctuationStayApart)
{
    // GetText keeps the caption without the punctuation, while text() shows both. A direct setText
    // changes only the display and leaves GetText at the last SetText value.
    CLabel label("Name");
    EXPECT_EQ(label.GetText(), "Name");
    label.SetPunctuation(":");
    EXPECT_EQ(label.text(), "Name:");
    label.SetText("Channel");
    EXPECT_EQ(label.text(), "Channel:");
    EXPECT_EQ(label.GetText(), "Channel");
    EXPECT_EQ(label.property("strPunctuation").toString(), ":");
    label.setText("direct");
    EXPECT_EQ(label.GetText(), "Channel");
}

TEST(CLabel, SignalsOnlyWhileEnabled)
{
    // While enabled, a right-button press also counts as a click and each signal fires once. After
    // setEnabled(false) the same events leave all four counts at one.
    CLabel label("Click");
    label.resize(80, 20);
    QSignalSpy clicked(&label, &CLabel::SignalMouseClicked);
    QSignalSpy doubled(&label, &CLabel::SignalDoubleClicked);
    QSignalSpy entered(&label, &CLabel::SignalMouseEnter);
    QSignalSpy left(&label, &CLabel::SignalMouseLeave);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QTest::mousePress(&label, Qt::RightButton);
    QTest::mouseDClick(&label, Qt::LeftButton);
    QCoreApplication::sendEvent(&label, &enter);
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);

    label.setEnabled(false);
    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mouseDClick(&label, Qt::LeftButton);
    QCoreApplication::sendEvent(&label, &enter);
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubled.count(), 1);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
}

int RedPixels(QWidget& widget)
{
    // Compares each pixel with exact (255,0,0), so blended edge pixels of a stroke are not
    // counted.
    const QImage image = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(255, 0, 0)) {
                ++count;
            }
        }
    }
    return count;
}

void Drag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint to)
{
    QTest::mousePress(widget, button, Qt::NoModifier, from);
    // The move reports the pressed button in its buttons state, so the widget sees it as part of a
    // drag.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, button, Qt::NoModifier, to);
}

TEST(CPaintableLabel, LeftDragsDrawRedStrokesUntilPreviewChanges)
{
    CPaintableLabel label;
    label.resize(100, 100);
    label.show();
    // A right-button drag draws nothing. A left drag along y=50 from x=10 to x=90 leaves at least
    // 70 red pixels, and invoking the OnPreviewChanged slot by name clears them.
    Drag(&label, Qt::RightButton, QPoint(10, 10), QPoint(90, 90));
    EXPECT_EQ(RedPixels(label), 0);
    Drag(&label, Qt::LeftButton, QPoint(10, 50), QPoint(90, 50));
    EXPECT_GE(RedPixels(label), 70);
    QMetaObject::invokeMethod(&label, "OnPreviewChanged");
    EXPECT_EQ(RedPixels(label), 0);
}

// Types text one character (code point) at a time, as a keyboard with an input method would.
void TypeText(QWidget* widget, const QString& text)
{
    // Iterating over UCS-4 code points keeps a surrogate pair in a single key event, which the
    // surrogate row of the byte table relies on.
    for (uint code : text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QCoreApplication::sendEvent(widget, &release);
    }
}

// One row of the byte-limit table: the limit in codec bytes, the text set first, the text typed
// afterwards, and the expected text and cursor position.
struct CutCase {
    const char* name;
    int maxBytes;
    QString start;  // text set by program (cursor ends at the start)
    QString typed;  // then typed at the end
    QString expected;
    int cursor;
};

TEST(CTextEdit, ByteLimitTable)
{
    const QString zh = QString::fromUtf8("\xe4\xb8\xad");        // 2 bytes in GB18030
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");  // surrogate pair, 4 bytes
    // Traces: with 4 bytes, typing "abcde" keeps "abcd". Three 2-byte CJK characters keep two,
    // with the cursor at 2. Text set by the program is cut as well, but its cursor stays at 0. At
    // 5 bytes, "a" (1) plus the 4-byte face fills the limit, so "b" is dropped and the cursor sits
    // at 3 UTF-16 units. Markup is counted as plain characters.
    const CutCase cases[] = {
        {"fifth letter typed at end", 4, "", "abcde", "abcd", 4},
        {"third CJK typed", 4, "", zh + zh + zh, zh + zh, 2},
        {"long text set by program", 4, "abcdefgh", "", "abcd", 0},
        {"CJK set by program cut at the end", 3, zh + zh, "", zh, 0},
        {"surrogate pair never split", 5, "", "a" + face + "b", "a" + face, 3},
        {"markup stays plain", 8, "", "<b>x</b>!", "<b>x</b>", 8},
    };
    // The edit takes the GUI codec at construction: count in GB18030 here.
    QTextCodec* saved = GetGuiTextCodec();
    InitGuiTextCodec(QTextCodec::codecForName("GB18030"));
    // A new edit is built for each row after the codec switch, so its limit is counted in GB18030
    // bytes.
    for (const CutCase& c : cases) {
        CTextEdit edit;
        QSignalSpy changed(&edit, &CTextEdit::SignalTextChanged);
        edit.SetMaxTextLength(c.maxBytes);
        edit.setPlainText(c.start);
        if (!c.typed.isEmpty()) {
            edit.moveCursor(QTextCursor::End);
            TypeText(&edit, c.typed);
        }
        EXPECT_EQ(edit.toPlainText(), c.expected) << c.name;
        EXPECT_EQ(edit.textCursor().position(), c.cursor) << c.name;
        // Every row emits at least one SignalTextChanged, and the last payload is the cut text,
        // not the raw input.
        ASSERT_GT(changed.count(), 0) << c.name;
        EXPECT_EQ(changed.last().at(0).toString(), c.expected) << c.name;
    }
    InitGuiTextCodec(saved);
}

TEST(CTextEdit, ScrollBarsAndUnlimitedText)
{
    CTextEdit edit;
    // Both the edit and the browser use the toolkit's own vertical scroll bar class.
    EXPECT_NE(qobject_cast<CVerScrollBar*>(edit.verticalScrollBar()), nullptr);
    EXPECT_TRUE(edit.tabChangesFocus());
    QSignalSpy changed(&edit, &CTextEdit::SignalTextChanged);
    // Without SetMaxTextLength, all 500 characters are kept and setPlainText emits exactly one
    // change signal.
    edit.setPlainText(QString(500, 'x'));
    EXPECT_EQ(edit.toPlainText().size(), 500);
    EXPECT_EQ(changed.count(), 1);
    CTextBrowser browser;
    EXPECT_NE(qobject_cast<CVerScrollBar*>(browser.verticalScrollBar()), nullptr);
}

TEST(CValidateTextEdit, RefusesFileNameCharactersWithALimit)
{
    // Without a limit the file-name check is off and ':' is kept. Once a limit is set, a typed
    // forbidden character is removed, a tooltip appears and the cursor stays after the kept text.
    // Each keystroke still emits one change signal.
    CValidateTextEdit edit;
    edit.show();
    QSignalSpy changed(&edit, &CTextEdit::SignalTextChanged);
    TypeText(&edit, "a:b");
    EXPECT_EQ(edit.toPlainText(), "a:b");  // no limit, no check
    edit.clear();
    edit.SetMaxTextLength(10);
    changed.clear();
    TypeText(&edit, "ab:");
    EXPECT_EQ(edit.toPlainText(), "ab");
    EXPECT_TRUE(CToolTip::IsVisible());
    EXPECT_EQ(edit.textCursor().position(), 2);
    EXPECT_EQ(changed.count(), 3);  // one per keystroke, the last with the corrected text
    EXPECT_EQ(changed.last().at(0).toString(), "ab");
    // Hides the shared tooltip so it does not carry over into later tests.
    CToolTip::HideTipImmediately();
}

}  // namespace
