// Gallery page: the schedule week editor with a sample week, a type picker,
// delete and copy, and a second, read-only week with the holiday row.
#include "GalleryPage.h"

#include "../CGraphicsView.h"
#include "../ScheduleDaySelect.h"
#include "../ScheduleFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Pellix::ScheduleData;
using Pellix::ScheduleFrame;
using Pellix::ScheduleWeek;

// Bar background: a light track with a tick every hour.
QPixmap HourTicks()
{
    // The 576-px width gives 24 px per hour, so hour h sits at x = h*24. Hours 0, 6, 12, 18 and 24
    // get a full-height tick from y=0, and every other hour gets a short tick from y=9 to 13.
    QPixmap pixmap(576, 14);
    pixmap.fill(QColor(236, 239, 244));
    QPainter painter(&pixmap);
    painter.setPen(QColor(190, 196, 206));
    for (int hour = 0; hour <= 24; ++hour) {
        painter.drawLine(hour * 24, hour % 6 == 0 ? 0 : 9, hour * 24, 13);
    }
    return pixmap;
}

ScheduleWeek SampleWeek(bool holiday)
{
    // seg builds one segment from a start and end hour and minute; 23:59 stands for the end of the
    // day because QTime has no 24:00.
    const auto seg = [](int h1, int m1, int h2, int m2, ScheduleData::ScheduleItemType type) {
        return ScheduleData(QTime(h1, m1), QTime(h2, m2), type);
    };
    ScheduleWeek week;
    // Days 0 to 4 are covered end to end: continuous until 07:30, event until 19:00, then
    // continuous to 23:59.
    for (int day = 0; day < 5; ++day) {
        week[day] = {seg(0, 0, 7, 30, ScheduleData::TypeContinuous), seg(7, 30, 19, 0, ScheduleData::TypeEvent),
                     seg(19, 0, 23, 59, ScheduleData::TypeContinuous)};
    }
    // Day 2 also gets a command segment that starts and ends at 12:00, which has zero length.
    week[2].push_back(seg(12, 0, 12, 0, ScheduleData::TypeCommand));
    week[5] = {seg(9, 0, 12, 0, ScheduleData::TypeIntelligent), seg(14, 0, 18, 30, ScheduleData::TypeCommand)};
    week[6] = {seg(0, 0, 23, 59, ScheduleData::TypeEvent)};
    // Index 7 is filled only for the holiday week, the same case in which MakeWeek adds the extra
    // row.
    if (holiday) {
        week[7] = {seg(8, 0, 8, 10, ScheduleData::TypeContinuous), seg(20, 0, 22, 0, ScheduleData::TypeIntelligent)};
    }
    return week;
}

ScheduleFrame* MakeWeek(QWidget* parent, bool holiday, bool editable)
{
    auto* frame = new ScheduleFrame(parent);
    // The holiday row is added before the loop below, so that row also gets the tick background.
    if (holiday) {
        frame->AddHolidayRow();
    }
    for (int row = 0; row < frame->RowCount(); ++row) {
        frame->Bar(row)->SetBackground(HourTicks());
    }
    // Both flags come from the one argument and are always set as opposites.
    frame->SetEditable(editable);
    frame->SetReadOnly(!editable);
    // Moves and resizes snap to 1800 seconds, which is a 30-minute grid.
    frame->SetMoveStep(1800);
    frame->SetResizeStep(1800);
    frame->SetViewsCursor(QCursor(Qt::IBeamCursor));
    frame->SetData(SampleWeek(holiday));
    return frame;
}

QWidget* MakeSchedulePage(QWidget* parent, bool holiday)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);

    auto* tools = new QHBoxLayout;
    auto* types = new QComboBox(page);
    // Each entry carries its ScheduleItemType as item data, and the change handler below reads
    // that data back.
    types->addItem("Continuous", ScheduleData::TypeContinuous);
    types->addItem("Event", ScheduleData::TypeEvent);
    types->addItem("Command", ScheduleData::TypeCommand);
    types->addItem("Intelligent", ScheduleData::TypeIntelligent);
    auto* remove = new QPushButton("Delete", page);
    auto* copy = new QPushButton("Copy", page);
    auto* clear = new QPushButton("Clear", page);
    auto* status = new QLabel("Edit the week: drag to draw, move or stretch a segment", page);
    tools->addWidget(types);
    tools->addWidget(remove);
    tools->addWidget(copy);
    tools->addWidget(clear);
    tools->addWidget(status, 1);
    layout->addLayout(tools);

    ScheduleFrame* week = MakeWeek(page, holiday, !holiday);
    layout->addWidget(week);
    layout->addStretch(1);

    auto* pop = new Pellix::ScheduleDaySelect(page, holiday);
    // QOverload picks the int overload of currentIndexChanged. The handler ignores the index and
    // uses the current item's data instead. Passing week as the context object ends the connection
    // when the frame is destroyed.
    QObject::connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), week, [week, types](int) {
        emit week->SignalTypeChange(ScheduleData::ScheduleItemType(types->currentData().toInt()));
    });
    // Delete is connected straight to a signal of the frame, so each click re-emits
    // SignalDeleteSelectItem.
    QObject::connect(remove, &QPushButton::clicked, week, &ScheduleFrame::SignalDeleteSelectItem);
    QObject::connect(clear, &QPushButton::clicked, week, &ScheduleFrame::ClearAll);
    QObject::connect(pop, &Pellix::ScheduleDaySelect::SignalCheckedDay, week, &ScheduleFrame::OnCheckdDay);
    // Copy opens the day pop-up on the frame's current day, with the pop-up's top-left corner at
    // the button's bottom-left corner in screen coordinates.
    QObject::connect(copy, &QPushButton::clicked, pop, [pop, copy, week] {
        pop->SetCurrentDay(week->GetCurrentDayId());
        pop->move(copy->mapToGlobal(QPoint(0, copy->height())));
        pop->show();
    });
    QObject::connect(week, &ScheduleFrame::SignalScenceSelected, page, [remove, copy](bool selected) {
        remove->setEnabled(selected);
        copy->setEnabled(selected);
    });
    // Delete and Copy stay disabled until SignalScenceSelected reports a selection.
    remove->setEnabled(false);
    copy->setEnabled(false);
    if (holiday) {
        status->setText("Read-only, with the holiday row");
    } else {
        // Wednesday selected: its segments show their dashed outline.
        week->DayButton(2)->click();
    }
    return page;
}

// Both pages use the same builder and differ only in the holiday flag.
const GalleryPageRegistrar registrar("Schedule editor", 93,
                                     [](QWidget* parent) { return MakeSchedulePage(parent, false); });
const GalleryPageRegistrar holidayRegistrar("Schedule editor, holidays", 93,
                                            [](QWidget* parent) { return MakeSchedulePage(parent, true); });

}  // namespace
