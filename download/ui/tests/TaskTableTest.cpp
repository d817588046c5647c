/*
 * Checks CTaskTableViewModel and CTaskTableView against fixture tasks from TaskFixtures.h. The
 * model runs under QAbstractItemModelTester through resets and edits. The tests then read back its
 * roles, header and flags, the updateCount signal it emits per reset, its search by status, and
 * the hover and press rows it keeps across resets. The last test shows the view in a window and
 * feeds it mouse moves, presses and a leave, checking that the view and the model both follow the
 * row under the pointer.
 */
#include "TaskTableTest.h"

#include "TaskFixtures.h"

#include "download/ui/CTaskTableView.h"
#include "download/ui/CTaskTableViewModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using quol_downloader::ptr_task_info;

namespace {
// Sent synchronously to the viewport with no button down, so the hover row can be read right after
// the call.
void MoveTo(QWidget *viewport, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}
} // namespace

void TaskTableTest::modelTesterThroughSetTaskListAndSetData()
{
    CTaskTableViewModel model;
    // With QtTest reporting, any model invariant that the calls below break fails this test at
    // once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetHorizontalHeaderLabels({"name", "size", "status", "operation"});
    model.SetTaskList(OneTaskOfEachStatus());
    // Writes are accepted under both DisplayRole and EditRole; an invalid index is refused.
    QVERIFY(model.setData(model.index(1, 2), 3, Qt::DisplayRole));
    QVERIFY(model.setData(model.index(0, 0), 2, Qt::EditRole));
    QVERIFY(!model.setData(QModelIndex(), 2));
    model.SetTaskList({});
    model.SetTaskList({MakeTask(1)});
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("name"));
    // Only the four labelled horizontal sections answer; vertical headers give no data.
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    // Rows are selectable but not editable, although setData accepts writes.
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
}

void TaskTableTest::roles()
{
    CTaskTableViewModel model;
    const QList<ptr_task_info> tasks = OneTaskOfEachStatus();
    model.SetTaskList(tasks);
    model.SetHoverRow(1);
    model.SetPressRow(2);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(model.data(model.index(2, column), 0).value<ptr_task_info>(), tasks[2]);
    // Role 257 is white both on hover row 1 and on row 0. Role 258 is true on the press row and
    // false on the hover row.
    QCOMPARE(model.data(model.index(1, 0), 257).value<QColor>(), QColor("#ffffff"));
    QCOMPARE(model.data(model.index(0, 0), 257).value<QColor>(), QColor(255, 255, 255, 255));
    QCOMPARE(model.data(model.index(2, 3), 258).toBool(), true);
    QCOMPARE(model.data(model.index(1, 3), 258).toBool(), false);
    // These roles give nothing for row 0, EditRole (2) among them, although setData takes writes
    // under it.
    for (int role : {1, 2, 6, 256, 259})
        QVERIFY(!model.data(model.index(0, 0), role).isValid());
    QVERIFY(!model.data(QModelIndex(), 0).isValid());
    QVERIFY(!model.TaskAt(QModelIndex()));
    QCOMPARE(model.TaskAt(model.index(3, 1)), tasks[3]);
    // Another role writes the shared task's status, without a reset.
    QSignalSpy resets(&model, &CTaskTableViewModel::updateCount);
    // The model holds the same shared tasks that the test passed in, so the edit shows in tasks[0]
    // directly, and no updateCount is emitted.
    QVERIFY(model.setData(model.index(0, 0), 16, Qt::EditRole));
    QCOMPARE(tasks[0]->statusInfo.status, 16);
    QCOMPARE(resets.size(), 0);
}

void TaskTableTest::updateCountAfterEachReset()
{
    CTaskTableViewModel model;
    QSignalSpy count(&model, &CTaskTableViewModel::updateCount);
    model.SetTaskList({});
    model.SetTaskList(OneTaskOfEachStatus());
    model.setData(model.index(0, 0), 2, Qt::DisplayRole);
    // Three signals: one per SetTaskList, with 0 and then 7 rows, and one more for the DisplayRole
    // write, which the EditRole write in roles() did not cause.
    QCOMPARE(count.size(), 3);
    QCOMPARE(count.at(0).at(0).toInt(), 0);
    QCOMPARE(count.at(1).at(0).toInt(), 7);
    QCOMPARE(count.at(2).at(0).toInt(), 7);
}

void TaskTableTest::findTaskByStatus()
{
    CTaskTableViewModel model;
    QVERIFY(!model.FindTaskByStatus(1));
    QList<ptr_task_info> tasks = {MakeTask(2), MakeTask(1, "first"), MakeTask(16), MakeTask(1, "second")};
    model.SetTaskList(tasks);
    // The first task in list order with the status is returned, and null when no task has it.
    QCOMPARE(model.FindTaskByStatus(1), tasks[1]);
    QCOMPARE(model.FindTaskByStatus(16), tasks[2]);
    QVERIFY(!model.FindTaskByStatus(8));
}

void TaskTableTest::hoverAndPressSurviveResets()
{
    CTaskTableViewModel model;
    model.SetTaskList(OneTaskOfEachStatus());
    model.SetHoverRow(3);
    model.SetPressRow(4);
    // Hover 3 and press 4 outlive a one-row list and apply again once seven rows are back.
    model.SetTaskList({MakeTask(1)});
    model.SetTaskList(OneTaskOfEachStatus());
    QCOMPARE(model.HoverRow(), 3);
    QCOMPARE(model.PressRow(), 4);
    QVERIFY(model.data(model.index(4, 0), CTaskTableViewModel::TaskPressedRole).toBool());
}

void TaskTableTest::viewTracksHoverAndPress()
{
    CTaskTableViewModel model;
    model.SetTaskList(OneTaskOfEachStatus());
    CTaskTableView view;
    view.setModel(&model);
    // SetModel is called besides QTableView's setModel; the checks below read hover and press from
    // both.
    view.SetModel(&model);
    // Fixed 56-pixel rows in a 600-pixel view, so all seven rows and some empty space below them
    // are on screen.
    view.verticalHeader()->setDefaultSectionSize(56);
    view.resize(600, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget *viewport = view.viewport();
    // Ten pixels below the top of row 2, so inside that row.
    const int rowTwoY = view.rowViewportPosition(2) + 10;
    MoveTo(viewport, QPoint(50, rowTwoY));
    QCOMPARE(model.HoverRow(), 2);
    QCOMPARE(view.HoverRow(), 2);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(50, rowTwoY));
    QCOMPARE(model.PressRow(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(50, rowTwoY));
    // Below the last row: no row, so the press row stays.
    const QPoint empty(50, view.rowViewportPosition(6) + 56 + 30);
    // The top of row 6 plus its 56 pixels plus 30 lies below every row, so rowAt gives -1.
    QVERIFY(view.rowAt(empty.y()) == -1);
    // A press there leaves the press row at 2, while a move there clears the hover row to -1.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, empty);
    QCOMPARE(model.PressRow(), 2);
    QCOMPARE(view.PressRow(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, empty);
    MoveTo(viewport, empty);
    QCOMPARE(model.HoverRow(), -1);
    MoveTo(viewport, QPoint(50, view.rowViewportPosition(0) + 5));
    QCOMPARE(model.HoverRow(), 0);
    QEvent leave(QEvent::Leave);
    // A leave sent to the view, not to its viewport, clears hover in both the view and the model;
    // the press row stays.
    QCoreApplication::sendEvent(&view, &leave);
    QCOMPARE(model.HoverRow(), -1);
    QCOMPARE(view.HoverRow(), -1);
    QCOMPARE(model.PressRow(), 2);
}
