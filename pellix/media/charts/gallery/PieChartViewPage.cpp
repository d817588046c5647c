// Gallery page: the pie chart view over a small editable table.
#include "GalleryPage.h"

#include "pellix/media/charts/CPieChartView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Pellix::CPieChartView;

// Builds the page as a label above a row that holds an editable table and a pie view. Both show
// one model and share one selection model, so a row selected in either is selected in both.
QWidget* MakePieChartViewPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        new QLabel(QStringLiteral("Edit a value; right-click the pie to show values and percents."), page));
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    // The model starts with no rows and one column, and rows are appended below. Its parent is the
    // page, so it is deleted with the page.
    auto* model = new QStandardItemModel(0, 1, page);
    model->setHorizontalHeaderLabels({QStringLiteral("Hours recorded")});
    // Each channel's name becomes the row's vertical header, its hours the displayed value, and
    // its colour name the kColorRole data that the pie reads for the slice.
    const struct {
        const char* name;
        double hours;
        const char* color;
    } channels[] = {{"Lobby", 22, "#3366cc"},
                    {"Parking", 14, "#dc3912"},
                    {"Gate", 9, "#ff9900"},
                    {"Stairs", 2, "#109618"},
                    {"Roof", 0, "#990099"}};
    for (const auto& channel : channels) {
        auto* item = new QStandardItem;
        item->setData(channel.hours, Qt::DisplayRole);
        item->setData(QString::fromLatin1(channel.color), CPieChartView::kColorRole);
        model->appendRow(item);
        model->setHeaderData(model->rowCount() - 1, Qt::Vertical, QString::fromLatin1(channel.name));
    }
    auto* table = new QTableView(page);
    table->setModel(model);
    table->setFixedWidth(240);
    table->horizontalHeader()->setStretchLastSection(true);
    auto* view = new CPieChartView(page);
    view->setModel(model);
    view->setFixedSize(640, 300);
    // The view takes the table's selection model instead of its own, so both views see one
    // selection.
    view->setSelectionModel(table->selectionModel());
    row->addWidget(table);
    row->addWidget(view);
    row->addStretch();
    column->addStretch();
    // Redraws the pie from column 0 of every row. The lambda captures the model and view pointers,
    // which the page owns and keeps alive for as long as the connection lasts.
    auto chart = [model, view] {
        QList<QModelIndex> indexes;
        for (int r = 0; r < model->rowCount(); ++r)
            indexes << model->index(r, 0);
        view->ReDrawChart(indexes, true);
    };
    // Draws once before connecting, so the first paint already has slices. After that, each edit
    // in the table emits dataChanged and triggers a full redraw.
    chart();
    QObject::connect(model, &QStandardItemModel::dataChanged, view, chart);
    return page;
}

// A namespace-scope constant, so its constructor runs during static initialization and hands the
// factory to the gallery.
const GalleryPageRegistrar registrar("Pie chart view", 92, &MakePieChartViewPage);

}  // namespace
