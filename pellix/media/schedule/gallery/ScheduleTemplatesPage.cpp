// Gallery pages: the schedule template dialog in its three variants, laid
// into the page with sample templates, and a button that runs it modally.
#include "GalleryPage.h"

#include "pellix/media/schedule/ScheduleWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Pellix::ScheduleData;
using Pellix::ScheduleWeek;
using Pellix::ScheduleWidget;

// Builds one sample template. Index 0 is continuous all day. Index 1 is continuous from 08:00 to
// 18:00 on days 0 to 4 and empty on later days. Index 2 is event all day. Index 3 is a weekday
// pattern with a different pattern from day 5 on. Any other index is empty. The holiday variant
// fills 8 days, including index 7.
ScheduleWeek SampleTemplate(int index, bool holiday)
{
    const auto seg = [](int h1, int h2, ScheduleData::ScheduleItemType type) {
        // Hour 24 becomes 23:59 because QTime(24, 0) is invalid.
        return ScheduleData(QTime(h1, 0), h2 == 24 ? QTime(23, 59) : QTime(h2, 0), type);
    };
    ScheduleWeek week;
    for (int day = 0; day < (holiday ? 8 : 7); ++day) {
        if (index == 0) {
            week[day] = {seg(0, 24, ScheduleData::TypeContinuous)};
        } else if (index == 1) {
            week[day] = day < 5 ? std::vector<ScheduleData>{seg(8, 18, ScheduleData::TypeContinuous)}
                                : std::vector<ScheduleData>{};
        } else if (index == 2) {
            week[day] = {seg(0, 24, ScheduleData::TypeEvent)};
        } else if (index == 3) {
            week[day] = {seg(0, 7, ScheduleData::TypeEvent), seg(7, 19, ScheduleData::TypeContinuous),
                         seg(19, 24, ScheduleData::TypeEvent)};
            // From day 5 on, the pattern assigned just above is replaced.
            if (day >= 5) {
                week[day] = {seg(9, 12, ScheduleData::TypeCommand), seg(14, 18, ScheduleData::TypeIntelligent)};
            }
        } else {
            week[day] = {};
        }
    }
    return week;
}

// Fills every template slot from SampleTemplate. Only slot 3 gets a name, and slot 3 is also made
// the current template.
ScheduleWidget* MakeDialog(QWidget* parent, ScheduleWidget::Options options, bool holiday)
{
    auto* dialog = new ScheduleWidget(options, 1800, 1800, holiday, parent);
    QList<ScheduleWeek> templates;
    for (int i = 0; i < ScheduleWidget::kTemplateCount; ++i) {
        templates << SampleTemplate(i, holiday);
    }
    dialog->AddScheduleTemplate(templates);
    dialog->SetTemplateName({"", "", "", "Weekdays"});
    dialog->SetCurrentTemplate(3);
    return dialog;
}

QWidget* MakeTemplatesPage(QWidget* parent, ScheduleWidget::Options options, bool holiday)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* open = new QPushButton("Open as a dialog", page);
    // Each click builds a new dialog, runs it modally and deletes it after exec returns, so no
    // dialog is kept between clicks.
    QObject::connect(open, &QPushButton::clicked, page, [page, options, holiday] {
        ScheduleWidget* dialog = MakeDialog(page, options, holiday);
        dialog->exec();
        delete dialog;
    });
    layout->addWidget(open, 0, Qt::AlignLeft);
    ScheduleWidget* preview = MakeDialog(page, options, holiday);
    // Qt::Widget turns this second dialog into a plain child widget, so it sits in the page layout
    // instead of opening as its own window.
    preview->setWindowFlags(Qt::Widget);
    layout->addWidget(preview, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    return page;
}

const GalleryPageRegistrar recordRegistrar("Schedule templates, recording", 94, [](QWidget* parent) {
    return MakeTemplatesPage(parent, ScheduleWidget::RecordSchedule, false);
});
const GalleryPageRegistrar captureRegistrar("Schedule templates, capture", 94, [](QWidget* parent) {
    return MakeTemplatesPage(parent, ScheduleWidget::CaptureSchedule, false);
});
// Only the event page passes holiday, so only its templates and dialog carry the eighth day.
const GalleryPageRegistrar eventRegistrar("Schedule templates, events with holidays", 94, [](QWidget* parent) {
    return MakeTemplatesPage(parent, ScheduleWidget::EventSchedule, true);
});

}  // namespace
