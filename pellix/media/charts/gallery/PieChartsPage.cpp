// Gallery page: every ring and pie chart style and the pie chart group box.
#include "GalleryPage.h"

#include "pellix/media/charts/CHollowPieChart.h"
#include "pellix/media/charts/CPieChartGroupBox.h"
#include "pellix/media/charts/CPieChartWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

// Each entry is a name, an ARGB colour and a value. Every call returns a new list, so each chart
// gets its own copy.
QList<PieChartStruct> SampleDevices()
{
    return {{QStringLiteral("Online"), 0xff3a9a5a, 42},
            {QStringLiteral("Offline"), 0xffd9534f, 7.9},
            {QStringLiteral("Recording"), 0xff3366cc, 18},
            {QStringLiteral("Unconfigured"), 0xffb0b0b0, 5}};
}

// Puts a caption label above the chart in one box. The zero margins line the caption up with the
// chart's left edge.
QWidget* Captioned(QWidget* page, const QString& caption, QWidget* chart)
{
    auto* box = new QWidget(page);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(caption, box));
    column->addWidget(chart);
    return box;
}

QWidget* MakePieChartsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    // Shows the seven hollow-pie styles, four per grid row: row is style / 4 and column is style %
    // 4, so style 5 goes to row 1, column 1.
    for (int style = 0; style <= 6; ++style) {
        auto* chart = new CHollowPieChart(page);
        chart->setFixedSize(300, 160);
        chart->PrepareElements(SampleDevices());
        chart->SetTitle(QStringLiteral("Cameras"));
        // Content split at '|' gives the hole two lines: "72|cams" becomes "72" and "cams". Style
        // index 5 gets the plain number only.
        chart->SetContent(style == 5 ? QStringLiteral("72") : QStringLiteral("72|cams"));
        chart->SetDrawStyle(static_cast<CHollowPieChart::DrawStyle>(style));
        grid->addWidget(Captioned(page, QStringLiteral("Ring style %1").arg(style + 1), chart), style / 4, style % 4);
    }
    const char* names[] = {"Ring with values", "Pie with legend and total", "Gauge"};
    // Shows the three CPieChartWidget styles in grid row 2, columns 0 to 2. The same index selects
    // the enum value and the caption in names.
    for (int style = 0; style <= 2; ++style) {
        auto* chart = new CPieChartWidget(page);
        chart->setFixedSize(300, 180);
        chart->SetDrawStyle(static_cast<DrawStyle>(style));
        QList<PieChartStruct> elements = SampleDevices();
        // The gauge gets three elements and only the middle one is non-zero. In the gauge test,
        // {0, 1, 0} gives a single needle at 90 degrees.
        if (style == 2)
            elements = {{QStringLiteral("Low"), 0xff3a9a5a, 0},
                        {QStringLiteral("Normal"), 0xff3366cc, 1},
                        {QStringLiteral("High"), 0xffd9534f, 0}};
        chart->PrepareElements(elements);
        grid->addWidget(Captioned(page, QString::fromLatin1(names[style]), chart), 2, style);
    }
    auto* box = new CPieChartGroupBox(page);
    box->setFixedSize(371, 306);
    box->SetDrawStyle(DrawStyleRing);
    // Draws a 12 px circle on a transparent 16 px pixmap. The painter lives in its own block, so
    // painting ends before the pixmap is handed to the box.
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(51, 102, 204));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(2, 2, 12, 12);
    }
    box->SetModulePixmap(icon);
    box->SetModuleText(QStringLiteral("Storage"));
    box->PrepareElements({{QStringLiteral("Used"), 0xff3366cc, 620}, {QStringLiteral("Free"), 0xff9fc5e8, 380}});
    // Ring style is set above, before this call. In the group box test, the box ignores this text
    // until it is in ring style.
    box->SetInformationLabelText(QStringLiteral("1000 GB in 4 disks"));
    // The group box fills column 4 across all three rows and is aligned to the top.
    grid->addWidget(Captioned(page, QStringLiteral("Group box"), box), 0, 4, 3, 1, Qt::AlignTop);
    return page;
}

const GalleryPageRegistrar registrar("Pie charts", 91, &MakePieChartsPage);

}  // namespace
