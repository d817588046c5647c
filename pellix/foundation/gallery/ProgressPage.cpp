// Gallery page: progress dialog and bars, level meters and the splash screen.
#include "GalleryPage.h"

#include "pellix/foundation/CFancyFrame.h"
#include "pellix/foundation/CProgress.h"
#include "pellix/foundation/CProgressBar.h"
#include "pellix/foundation/CSelfDrawProgressBar.h"
#include "pellix/foundation/CSplashScreen.h"
#include "pellix/foundation/CStateMonitorSlider.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

using namespace Pellix;

// A CProgress that only changes its setup: shown inside the page instead of as its own window,
// with preset text and value.
class ShownProgress : public CProgress {
public:
    explicit ShownProgress(QWidget* parent) : CProgress(parent)
    {
        // Replaces the window flags in effect after the base constructor with plain Qt::Widget,
        // making it a child of the page.
        setWindowFlags(Qt::Widget);  // embedded in the page instead of its own window
        SetProgressText(QStringLiteral("Exporting recordings..."));
        OnProgressChanged(0.62f);
    }
};

// Three stops, green at 0, yellow at 0.6, red at 1. Returned by value, so each caller gets its own
// copy to change.
QVector<GradientParam> Stops()
{
    return {{0.0, QColor(46, 204, 113)}, {0.6, QColor(241, 196, 15)}, {1.0, QColor(231, 76, 60)}};
}

QWidget* MakeProgressPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    grid->addWidget(new QLabel(QStringLiteral("CProgress (embedded; closes itself when full)"), page), 0, 0);
    grid->addWidget(new ShownProgress(page), 1, 0, Qt::AlignLeft | Qt::AlignTop);

    grid->addWidget(new QLabel(QStringLiteral("CProgressBar and CSelfDrawProgressBar at 0, 50 and 100 %"), page), 0, 1);
    auto* bars = new QWidget(page);
    auto* column = new QVBoxLayout(bars);
    auto* plain = new CProgressBar(bars);
    plain->setValue(40);
    column->addWidget(plain);
    // Each bar gets its own copy of the stops and one of the values 0, 50 and 100.
    for (const unsigned int value : {0u, 50u, 100u}) {
        auto* bar = new CSelfDrawProgressBar(bars);
        bar->setFixedSize(224, 20);
        bar->SetGradientParams(Stops());
        bar->UpdateStateMonitor(value);
        column->addWidget(bar);
    }
    grid->addWidget(bars, 1, 1, Qt::AlignTop);

    grid->addWidget(new QLabel(QStringLiteral("CFancyFrame and CStateMonitorSlider"), page), 2, 0);
    auto* meters = new QWidget(page);
    auto* row = new QHBoxLayout(meters);
    QVector<GradientParam> stops = Stops();
    // Reversing and then taking 1 - position keeps the positions ascending: (0 green, 0.6 yellow,
    // 1 red) becomes (0 red, 0.4 yellow, 1 green).
    std::reverse(stops.begin(), stops.end());
    for (auto& stop : stops) {
        stop.dPosition = 1.0 - stop.dPosition;  // red on top
    }
    const struct {
        const char* title;
        double value;
    } monitors[] = {{"CPU", 72.4}, {"Memory", 38.0}, {"Disk", 91.5}};
    for (const auto& m : monitors) {
        auto* monitor = new CStateMonitorSlider(meters);
        monitor->SetInit(CStateMonitorSlider::Vertical);
        monitor->SetTitle(QString::fromLatin1(m.title));
        // The frame returned by GetFrame is sized here: 120 high and 40 wide.
        monitor->GetFrame()->SetFixedHeight(120);
        monitor->GetFrame()->SetFixedWidth(40);
        monitor->SetGradientParams(stops);
        monitor->SetInterval(6, 6);
        monitor->OnUpdateStateMonitor(m.value);
        monitor->setStyleSheet(QStringLiteral("background: #1f1f1f; color: #cccccc;"));
        row->addWidget(monitor);
    }
    // The horizontal meter reuses the same flipped stops as the vertical ones.
    auto* side = new CStateMonitorSlider(meters);
    side->SetInit(CStateMonitorSlider::Horizontal);
    side->SetTitle(QStringLiteral("Bit rate"));
    side->GetFrame()->SetFixedHeight(60);
    side->GetFrame()->SetFixedWidth(24);
    side->SetGradientParams(stops);
    side->OnUpdateStateMonitor(55.5);
    row->addWidget(side);
    row->addStretch();
    grid->addWidget(meters, 3, 0, Qt::AlignLeft | Qt::AlignTop);

    grid->addWidget(new QLabel(QStringLiteral("CSplashScreen (drawn into the page)"), page), 2, 1);
    QPixmap picture(500, 360);
    picture.fill(QColor(48, 52, 54));
    {
        QPainter painter(&picture);
        painter.setPen(QColor(200, 200, 200));
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        painter.drawText(QRect(0, 110, 500, 60), Qt::AlignCenter, QStringLiteral("Video client"));
    }
    // The splash is a stack local: grab renders it into a pixmap while it exists, and only the
    // scaled copy in the label outlives this function.
    CSplashScreen splash(picture);
    splash.SetMessageInfo(QStringLiteral("Loading layouts..."), Qt::AlignCenter, Qt::white);
    auto* shot = new QLabel(page);
    // Scaling 500x360 to width 360 keeps the aspect ratio, giving about 360x259.
    shot->setPixmap(splash.grab().scaledToWidth(360, Qt::SmoothTransformation));
    grid->addWidget(shot, 3, 1, Qt::AlignLeft | Qt::AlignTop);

    // Stretch on the empty row 4 keeps rows 0 to 3 at the top.
    grid->setRowStretch(4, 1);
    return page;
}

// Registers the builder under "Progress and meters" with the number 48.
const GalleryPageRegistrar registrar("Progress and meters", 48, &MakeProgressPage);

}  // namespace
