// Shared fixture of the schedule editor's tests: one day bar in its view,
// driven by mouse events sent to the view's viewport.
#pragma once

#include "../CGraphicsView.h"
#include "../ScheduleDayScene.h"
#include "../ScheduleTimeItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <vector>

namespace ScheduleTest {

inline void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct DayFixture {
    Pellix::ScheduleDayScene scene{0, 0, 576, 14, nullptr};
    Pellix::CGraphicsView view{&scene, nullptr};

    explicit DayFixture(int stepSeconds = 1800)
    {
        view.setFixedSize(576, 14);
        view.SetReadOnly(false);
        scene.SetMoveStep(stepSeconds);
        scene.SetResizeStep(stepSeconds);
        scene.SetDaySelected(true);
        view.show();
    }

    QWidget* Port() { return view.viewport(); }
    QPoint At(int x) { return view.mapFromScene(QPointF(x + 0.5, 7)); }

    // Press at x, move through each of the given xs, release at the last one.
    void Drag(int from, const std::vector<int>& through)
    {
        SendMouse(Port(), QEvent::MouseButtonPress, At(from), Qt::LeftButton);
        Check();
        int last = from;
        for (int x : through) {
            SendMouse(Port(), QEvent::MouseMove, At(x), Qt::LeftButton);
            Check();
            last = x;
        }
        SendMouse(Port(), QEvent::MouseButtonRelease, At(last), Qt::NoButton);
        Check();
    }

    void Check() const { ASSERT_EQ(scene.CheckInvariants(), QString()); }

    // Segments as "HH:mm-HH:mm" by position.
    QStringList Times() const
    {
        QStringList out;
        for (auto* item : scene.TimeItems()) {
            QTime s;
            QTime e;
            item->GetTimes(&s, &e);
            out << s.toString("HH:mm") + "-" + e.toString("HH:mm:ss").replace(QRegExp(":00$"), "");
        }
        return out;
    }

    // Segments as "left+width" by position.
    QStringList Pixels() const
    {
        QStringList out;
        for (auto* item : scene.TimeItems()) {
            out << QString("%1+%2").arg(item->Left()).arg(item->Width());
        }
        return out;
    }
};

}  // namespace ScheduleTest
