/*
 * Exercises the skinned widgets: how CSelectionWidget builds and selects its buttons, and how
 * CQssWidgetBox reacts to keys, deactivation and showing or hiding. It also covers how
 * CTitleWidget reports left-button drags and double-clicks, which window flags CQssWidget and
 * CQssWidgetBox carry, and which colours the skin helper returns. CountingBox counts calls to onOK
 * and onCancel while passing each on to the base class, so the box's own handling still runs.
 */
#include "SkinWidgetsTest.h"

#include "download/ui/CQssWidgetBox.h"
#include "download/ui/CSelectButton.h"
#include "download/ui/CSelectionWidget.h"
#include "download/ui/CSkinHelper.h"
#include "download/ui/CTitleWidget.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Counts each onOK and onCancel call, then calls the base version so the base behaviour is kept.
class CountingBox : public CQssWidgetBox {
public:
    using CQssWidgetBox::CQssWidgetBox;
    int ok = 0;
    int cancel = 0;
    void onOK() override
    {
        ++ok;
        CQssWidgetBox::onOK();
    }
    void onCancel() override
    {
        ++cancel;
        CQssWidgetBox::onCancel();
    }
};
} // namespace

void SkinWidgetsTest::selectionWidgetBuild_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<int>("checked");
    // The properties column holds each button's expected "index" property: only_one for a single
    // button, first_one and last_one at the ends, and empty in between. A checked value of -1
    // means no button is checked. In the "three, n" row, selected is 3, which is out of range, so
    // nothing is checked but GetSelected still returns 3.
    QTest::newRow("none") << QStringList() << 0 << QStringList() << -1;
    QTest::newRow("one") << QStringList{"A"} << 0 << QStringList{"only_one"} << 0;
    QTest::newRow("two, -1") << QStringList{"A", "B"} << -1 << QStringList{"first_one", "last_one"} << -1;
    QTest::newRow("three, 1") << QStringList{"A", "B", "C"} << 1 << QStringList{"first_one", "", "last_one"} << 1;
    QTest::newRow("three, n") << QStringList{"A", "B", "C"} << 3 << QStringList{"first_one", "", "last_one"} << -1;
}

void SkinWidgetsTest::selectionWidgetBuild()
{
    QFETCH(QStringList, texts);
    QFETCH(int, selected);
    QFETCH(QStringList, properties);
    QFETCH(int, checked);
    CSelectionWidget widget(nullptr, texts, selected);
    // Each button takes 80 px and the height is 28, so three buttons give 240 x 28 and none gives
    // 0 x 28.
    QCOMPARE(widget.size(), QSize(texts.size() * 80, 28));
    QCOMPARE(widget.Buttons().size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        CSelectButton *button = widget.Buttons()[i];
        QCOMPARE(button->text(), texts[i]);
        QCOMPARE(button->toolTip(), texts[i]);
        QCOMPARE(button->property("index").toString(), properties[i]);
        QCOMPARE(button->isChecked(), i == checked);
        QCOMPARE(button->sizeHint(), QSize(32, 80));
    }
    QCOMPARE(widget.GetSelected(), selected);
}

void SkinWidgetsTest::selectionWidgetSetSelected()
{
    struct Case {
        int initial;
        int target;
        int emitted; // -1: no signal
    } cases[] = {{0, 0, -1}, {0, 2, 2}, {0, -1, -1}, {0, 3, -1}, {-1, -1, -1}, {3, 3, -1}, {3, 1, 1}};
    for (const Case &c : cases) {
        CSelectionWidget widget(nullptr, {"A", "B", "C"}, c.initial);
        QSignalSpy spy(&widget, &CSelectionWidget::signalButtonSelected);
        widget.SetSelected(c.target);
        QCOMPARE(spy.size(), c.emitted == -1 ? 0 : 1);
        if (c.emitted != -1) {
            QCOMPARE(spy.at(0).at(0).toInt(), c.emitted);
            QCOMPARE(widget.GetSelected(), c.emitted);
            QVERIFY(widget.Buttons()[c.emitted]->isChecked());
        }
    }
    // Checking the checked button again emits nothing.
    CSelectionWidget widget(nullptr, {"A", "B"}, 1);
    QSignalSpy spy(&widget, &CSelectionWidget::signalButtonSelected);
    // The button is already checked, so setChecked changes nothing and no signal follows.
    widget.Buttons()[1]->setChecked(true);
    QCOMPARE(spy.size(), 0);
}

void SkinWidgetsTest::boxKeysAndDeactivation()
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int ok;
        int cancel;
    } cases[] = {{Qt::Key_Escape, Qt::NoModifier, 0, 1},
                 {Qt::Key_Return, Qt::NoModifier, 1, 0},
                 {Qt::Key_Enter, Qt::KeypadModifier, 0, 0}};
    for (const Case &c : cases) {
        CountingBox box(nullptr, false);
        box.show();
        // The spy is made after show, so the emission from show itself is not counted.
        QSignalSpy visible(&box, &CQssWidgetBox::signalVisiblityChanged);
        QTest::keyClick(&box, c.key, c.modifiers);
        QCOMPARE(box.ok, c.ok);
        QCOMPARE(box.cancel, c.cancel);
        QCOMPARE(box.isVisible(), c.ok + c.cancel == 0);
        QCOMPARE(visible.size(), c.ok + c.cancel);
    }
    // With true as the second constructor argument, a WindowDeactivate event calls onCancel once;
    // with false, it calls nothing.
    for (bool filter : {false, true}) {
        CountingBox box(nullptr, filter);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&box, &deactivate);
        QCOMPARE(box.cancel, filter ? 1 : 0);
    }
    CountingBox box(nullptr, false);
    // Here the spy is made before show, so show and hide each emit one signal, true and then
    // false.
    QSignalSpy visible(&box, &CQssWidgetBox::signalVisiblityChanged);
    box.show();
    box.hide();
    QCOMPARE(visible.size(), 2);
    QCOMPARE(visible.at(0).at(0).toBool(), true);
    QCOMPARE(visible.at(1).at(0).toBool(), false);
}

void SkinWidgetsTest::titleWidgetDragAndDoubleClick()
{
    QWidget window;
    window.resize(400, 300);
    window.move(100, 100);
    CTitleWidget title(&window);
    title.setGeometry(0, 0, 400, 32);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy drag(&title, &CTitleWidget::signalCaptionDragging);
    QSignalSpy dbl(&title, &CTitleWidget::signalCaptionDoubleClicked);
    // Moves without a press and a right-button drag report nothing.
    QTest::mouseMove(&title, QPoint(50, 10));
    QTest::mousePress(&title, Qt::RightButton, Qt::NoModifier, QPoint(50, 10));
    QTest::mouseMove(&title, QPoint(60, 12));
    QCOMPARE(drag.size(), 0);
    QTest::mouseRelease(&title, Qt::RightButton, Qt::NoModifier, QPoint(60, 12));
    // A left drag: the window's origin follows the cursor.
    QTest::mousePress(&title, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    // A move event that carries the held left button, sent straight to the title widget.
    QMouseEvent move(QEvent::MouseMove, QPoint(80, 25), title.mapToGlobal(QPoint(80, 25)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&title, &move);
    QCOMPARE(drag.size(), 1);
    // The press was at (50, 10) and the move goes to (80, 25), so the reported point is the global
    // position of (80 - 50, 25 - 10) = (30, 15).
    QCOMPARE(drag.at(0).at(0).toPoint(), title.mapToGlobal(QPoint(30, 15)));
    QTest::mouseRelease(&title, Qt::LeftButton, Qt::NoModifier, QPoint(80, 25));
    // The same move after release reports nothing, because the drag ends on release.
    QCoreApplication::sendEvent(&title, &move);
    QCOMPARE(drag.size(), 1);
    QTest::mouseDClick(&title, Qt::RightButton);
    QCOMPARE(dbl.size(), 0);
    QTest::mouseDClick(&title, Qt::LeftButton);
    QCOMPARE(dbl.size(), 1);
}

void SkinWidgetsTest::windowFlags()
{
    CQssWidget top;
    // The top-level widget has neither the system-menu nor the min/max hints and is frameless. A
    // child with a parent is not a window.
    QCOMPARE(int(top.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)), 0);
    QVERIFY(top.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(top.isWindow());
    CQssWidget child(&top);
    QVERIFY(!child.isWindow());
    CQssWidgetBox box(&top, false);
    // The box is still a window, of Tool type, although it has a parent.
    QCOMPARE(int(box.windowFlags() & Qt::WindowType_Mask), int(Qt::Tool));
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box.isWindow());
}

void SkinWidgetsTest::skinHelperIsWhite()
{
    CSkinHelper *skin = CSkinHelper::instance();
    // instance() returns the same pointer on every call.
    QCOMPARE(skin, CSkinHelper::instance());
    QCOMPARE(skin->GetSkinName(), QStringLiteral("redblack"));
    // Every group and key tried, including empty ones, gives white.
    QCOMPARE(skin->GetColor("", "k"), QColor("#ffffff"));
    QCOMPARE(skin->GetColor("DownLoader", ""), QColor("#ffffff"));
    QCOMPARE(skin->GetColor("DownLoader", "tableView_hover_color"), QColor("#ffffff"));
}
