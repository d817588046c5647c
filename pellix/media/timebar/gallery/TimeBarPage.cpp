// Gallery page: the playback time bar over a day of sample recordings.
#include "GalleryPage.h"

#include "pellix/media/timebar/CAbstractDelegate.h"
#include "pellix/media/timebar/CAnimationProgressBar.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Pellix::CAnimationProgressBar;

// Recordings of one day, drawn as bands under the ticks; a click on a band
// is taken and reported on the page.
class SampleRecordingsDelegate : public Pellix::CAbstractDelegate {
public:
    // Each row gives the start and end minute of the local day; a segment is stored as epoch
    // seconds with an exclusive end, and a start minute divisible by 3 marks an alarm: {0, 95} is
    // an alarm from 00:00 to 01:35, {130, 260} a plain recording from 02:10 to 04:20.
    SampleRecordingsDelegate(const QDate& day, QLabel* status) : m_status(status)
    {
        const int starts[][2] = {{0, 95},    {130, 260},  {300, 310},   {420, 690},
                                 {700, 705}, {780, 1010}, {1080, 1260}, {1300, 1439}};
        for (const auto& range : starts) {
            const QDateTime begin(day, QTime(0, 0).addSecs(range[0] * 60), Qt::LocalTime);
            m_segments.append(
                {begin.toSecsSinceEpoch(), begin.toSecsSinceEpoch() + (range[1] - range[0]) * 60, range[0] % 3 == 0});
        }
    }

    void Draw(QPainter& painter) override
    {
        CAnimationProgressBar* bar = AnimationProgressBar();
        // Bands are 10 px high, starting 14 px above the bottom edge.
        const int top = bar->height() - 14;
        for (const Segment& segment : qAsConst(m_segments)) {
            const float left = bar->VisualXPosAtUTCSeconds(unsigned(segment.begin));
            const float right = bar->VisualXPosAtUTCSeconds(unsigned(segment.end));
            // Bands wholly off the bar are skipped; visible ones get at least 1 px of width so
            // short recordings still show.
            if (right < 0 || left > bar->width())
                continue;
            painter.fillRect(QRectF(left, top, std::max(1.f, right - left), 10),
                             segment.alarm ? QColor(230, 92, 60) : QColor(58, 160, 110));
        }
    }

    bool ClickedAt(QPoint pos) override
    {
        CAnimationProgressBar* bar = AnimationProgressBar();
        // Only clicks in the bottom 14 px strip can hit a recording.
        if (pos.y() < bar->height() - 14)
            return false;
        const qint64 t = bar->UTCSecondsAtXPos(pos.x());
        for (const Segment& segment : qAsConst(m_segments)) {
            // Half-open interval; returning true makes the bar skip its own click signal, so this
            // status text stays.
            if (t >= segment.begin && t < segment.end) {
                m_status->setText(QStringLiteral("Recording from %1 to %2")
                                      .arg(QDateTime::fromSecsSinceEpoch(segment.begin).toString("hh:mm"),
                                           QDateTime::fromSecsSinceEpoch(segment.end).toString("hh:mm")));
                return true;
            }
        }
        return false;
    }

private:
    struct Segment {
        qint64 begin;
        qint64 end;
        bool alarm;
    };
    QVector<Segment> m_segments;
    QLabel* m_status;
};

QWidget* MakeTimeBarPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* status = new QLabel(QStringLiteral("Drag, flick or turn the wheel on the bar; click a recording."), page);
    auto* bar = new CAnimationProgressBar(page);
    // A 1200 px width gives 100 px per tick at rest.
    bar->setFixedSize(1200, 48);
    const QDate day(2026, 6, 18);
    // Index 0 puts it first in the drawing and click order.
    bar->InsertDelegate(new SampleRecordingsDelegate(day, status), 0);
    bar->SetCurrentDateTime(QDateTime(day, QTime(10, 30), Qt::LocalTime));
    column->addWidget(bar);
    column->addWidget(status);

    auto* row = new QHBoxLayout;
    auto* when = new QDateTimeEdit(QDateTime(day, QTime(18, 45), Qt::LocalTime), page);
    when->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    auto* slide = new QPushButton(QStringLiteral("Slide to"), page);
    auto* zoomIn = new QPushButton(QStringLiteral("Zoom in"), page);
    auto* zoomOut = new QPushButton(QStringLiteral("Zoom out"), page);
    auto* simplify = new QCheckBox(QStringLiteral("Simplify mode"), page);
    auto* middle = new QCheckBox(QStringLiteral("Middle line"), page);
    middle->setChecked(true);
    row->addWidget(when);
    row->addWidget(slide);
    row->addWidget(zoomIn);
    row->addWidget(zoomOut);
    row->addWidget(simplify);
    row->addWidget(middle);
    row->addStretch();
    column->addLayout(row);

    auto* simplified = new CAnimationProgressBar(page);
    simplified->setFixedSize(1200, 48);
    simplified->SetSimplifyMode(true);
    // At this level ticks are 600 s apart, so simplify mode labels every half hour.
    simplified->SetCurrentLevel(CAnimationProgressBar::Level2Hours);
    simplified->SetCurrentDateTime(QDateTime(day, QTime(10, 30), Qt::LocalTime));
    column->addWidget(new QLabel(QStringLiteral("Simplify mode at the two-hour level:"), page));
    column->addWidget(simplified);
    column->addStretch();

    QObject::connect(slide, &QPushButton::clicked, bar,
                     [bar, when] { bar->SetCurrentDateTime(when->dateTime(), true, 1000); });
    QObject::connect(zoomIn, &QPushButton::clicked, bar, [bar] { bar->ScaleByStep(1); });
    QObject::connect(zoomOut, &QPushButton::clicked, bar, [bar] { bar->ScaleByStep(-1); });
    QObject::connect(simplify, &QCheckBox::toggled, bar, &CAnimationProgressBar::SetSimplifyMode);
    QObject::connect(middle, &QCheckBox::toggled, bar, &CAnimationProgressBar::SetMiddleLineVisible);
    // Fires for plain clicks the delegate did not take and at the end of drags and coasts.
    QObject::connect(bar, &CAnimationProgressBar::SignalClickedAtTime, status, [status](qint64 t) {
        status->setText(
            QStringLiteral("Clicked at %1").arg(QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd hh:mm:ss")));
    });
    QObject::connect(
        bar, &CAnimationProgressBar::SignalLevelChanged, status,
        [status](CAnimationProgressBar::TotalValue l) { status->setText(QStringLiteral("Level %1").arg(int(l))); });
    return page;
}

// Hands the page builder to the gallery's registrar during static initialization.
const GalleryPageRegistrar registrar("Time bar", 90, &MakeTimeBarPage);

}  // namespace
