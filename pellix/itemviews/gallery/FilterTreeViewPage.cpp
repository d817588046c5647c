// Gallery page: a filter tree view over a few thousand cameras, with a place
// filter, a text filter and a pager wired as an owner would wire them.
#include "GalleryPage.h"

#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CSearchLine.h"
#include "pellix/itemviews/CFilterTreeView.h"
#include "pellix/itemviews/CPagerCtrl.h"
#include "pellix/itemviews/CTreeViewItem.h"
#include "pellix/itemviews/CTreeViewModel.h"

#include <QGridLayout>
#include <QLabel>

namespace {

using namespace Pellix;

// With five places, i % 5 gives each place 600 of the 3000 rows.
const int kCameraRows = 3000;
const QStringList kPlaces = {QStringLiteral("North gate"), QStringLiteral("South gate"), QStringLiteral("Lobby"),
                             QStringLiteral("Car park"), QStringLiteral("Warehouse")};

CTreeViewModel* MakeCameras(QObject* parent)
{
    auto* model = new CTreeViewModel(parent);
    const QStringList headers = {QStringLiteral("Camera"), QStringLiteral("Place"), QStringLiteral("State"),
                                 QStringLiteral("Channel"), QStringLiteral("Address")};
    for (int c = 0; c < headers.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, headers.at(c));
    }
    QList<CTreeViewItem*> items;
    // Example rows: i = 0 gives "Camera 0001", North gate, Online, channel 1, 10.0.0.1. i = 3 is
    // Offline because 3 % 7 == 3. i = 250 gives channel 11 and 10.0.1.1.
    for (int i = 0; i < kCameraRows; ++i) {
        auto* item = new CTreeViewItem;
        item->SetText(0, QStringLiteral("Camera %1").arg(i + 1, 4, 10, QLatin1Char('0')));
        item->SetText(1, kPlaces.at(i % kPlaces.size()));
        item->SetText(2, i % 7 == 3 ? QStringLiteral("Offline") : QStringLiteral("Online"));
        item->SetText(3, QString::number(i % 16 + 1));
        item->SetText(4, QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
        items << item;
    }
    // All 3000 items are built first and then handed to the model in one insertRows call.
    model->insertRows(0, items);
    return model;
}

// What an owner does: the view reports pages, the pager picks one.
void WirePager(CFilterTreeView* view, CPagerCtrl* pager, QLabel* summary)
{
    // Each model report sets the summary and the page count, then shows page 1; the third argument
    // is ignored.
    QObject::connect(view, &CFilterTreeView::SignalModelChanged, pager, [pager, summary](int pages, int rows, bool) {
        summary->setText(QStringLiteral("%1 cameras on %2 pages").arg(rows).arg(pages));
        pager->SetPageCount(unsigned(pages));
        pager->ShowSelectedPage(1, true);
    });
    // Both pager signals end in the view's OnCurrentPageChanged(int). SignalShowPage carries an
    // unsigned page, so it is converted and the slot is invoked by name.
    QObject::connect(pager, SIGNAL(SignalForceChangePage(int)), view, SLOT(OnCurrentPageChanged(int)));
    QObject::connect(pager, &CPagerCtrl::SignalShowPage, view, [view](unsigned int page) {
        QMetaObject::invokeMethod(view, "OnCurrentPageChanged", Q_ARG(int, int(page)));
    });
}

QWidget* MakeFilterTreeViewPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    auto* places = new CComboBox(page);
    places->addItem(QStringLiteral("All places"));
    places->addItems(kPlaces);
    auto* search = new CSearchLine(page);
    search->setPlaceholderText(QStringLiteral("Camera, place or address"));
    auto* summary = new QLabel(page);
    grid->addWidget(new QLabel(QStringLiteral("Place"), page), 0, 0);
    grid->addWidget(places, 0, 1);
    grid->addWidget(search, 0, 2);
    grid->addWidget(summary, 0, 3);

    auto* view = new CFilterTreeView(page);
    auto* pager = new CPagerCtrl(page);
    // The pager is wired before the source is set, so any SignalModelChanged emitted while the
    // source is being set already reaches the pager and the summary.
    WirePager(view, pager, summary);
    // The camera model is parented to the view and is destroyed with it.
    view->SetSourceModel(MakeCameras(view));
    for (int c = 0; c < 5; ++c) {
        view->setColumnWidth(c, c == 4 ? 140 : 120);
    }
    grid->addWidget(view, 1, 0, 1, 4);
    grid->addWidget(pager, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    // Index 0 is "All places", and -1 means an empty combo; both drop the filter instead of
    // filtering.
    QObject::connect(places, QOverload<int>::of(&QComboBox::currentIndexChanged), view, [view, places](int index) {
        if (index <= 0) {
            view->ResetFilterModel();
            return;
        }
        // Only the place column is tested.
        view->StartFilterByTextgroup({QStringList(), QStringList{places->itemText(index)}},
                                     {true, false, true, true, true});
    });
    // A search of only blanks drops the filter; otherwise the trimmed text is filtered.
    QObject::connect(search, &CSearchLine::SignalSearch, view, [view, search] {
        if (search->text().trimmed().isEmpty()) {
            view->ResetFilterModel();
        } else {
            view->StartFilterByCustomStr(search->text().trimmed());
        }
    });
    view->EndSearch();
    // Shows the text filter at work in the screenshot.
    search->setText(QStringLiteral("camera 12"));
    // Emitting the signal by hand runs the same lambda a user search would, so the page opens
    // already filtered.
    emit search->SignalSearch();
    return page;
}

const GalleryPageRegistrar registrar("Filter tree view", 43, &MakeFilterTreeViewPage);

}  // namespace
