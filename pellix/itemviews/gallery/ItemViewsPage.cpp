// Gallery page: item view base over a combined tree, a checkable table and a list.
#include "GalleryPage.h"

#include "pellix/itemviews/CAbstractItemView.h"
#include "pellix/itemviews/CCombination_Model.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CListView.h"
#include "pellix/itemviews/CStandardItem.h"
#include "pellix/itemviews/CStandardItemModel.h"
#include "pellix/itemviews/CTreeViewItem.h"
#include "pellix/itemviews/CTreeViewModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QStandardItemModel>

namespace {

using namespace Pellix;

// Each store row holds three camera children, each with a state cell. Camera 3 is "offline" and
// disabled. For example, MakeStoreModel(page, "North", 2) gives "North store 1" with Camera 1-1 to
// Camera 1-3, and "North store 2" with Camera 2-1 to Camera 2-3.
CStandardItemModel* MakeStoreModel(QObject* parent, const QString& region, int stores)
{
    auto* model = new CStandardItemModel(parent);
    model->setColumnCount(2);
    for (int s = 1; s <= stores; ++s) {
        auto* store = new CStandardItem(QStringLiteral("%1 store %2").arg(region).arg(s));
        for (int c = 1; c <= 3; ++c) {
            auto* camera = new CStandardItem(QStringLiteral("Camera %1-%2").arg(s).arg(c));
            auto* state = new CStandardItem(c == 3 ? QStringLiteral("offline") : QStringLiteral("online"));
            if (c == 3) {
                camera->SetEnabled(false);
            }
            store->appendRow({camera, state});
        }
        // The second cell always reads "3 cameras", because every store gets exactly three.
        model->appendRow({store, new CStandardItem(QStringLiteral("%1 cameras").arg(3))});
    }
    return model;
}

QWidget* MakeItemViewsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    // A tree: two regions' models shown one after another under a root row.
    auto* rootModel = new QStandardItemModel(page);
    rootModel->setColumnCount(2);
    rootModel->appendRow(new QStandardItem(QStringLiteral("All regions")));
    rootModel->setHeaderData(0, Qt::Horizontal, QStringLiteral("Device"));
    rootModel->setHeaderData(1, Qt::Horizontal, QStringLiteral("State"));
    // The tree shows the root model's single row with both store models added after it, North
    // before South.
    auto* combined = new CCombination_Model(page);
    combined->SetRootModel(rootModel);
    combined->AddModel(MakeStoreModel(page, QStringLiteral("North"), 2));
    combined->AddModel(MakeStoreModel(page, QStringLiteral("South"), 2));
    // The keyword list goes on the combined model's header. Only "Camera 2-2" of each region
    // contains "2-2", so two rows match; "North store 2" does not.
    combined->setHeaderData(0, Qt::Horizontal, QStringList{QStringLiteral("2-2")}, HeaderFilterRole);
    auto* tree = new CAbstractItemView(page);
    tree->setModel(combined);
    tree->setColumnWidth(0, 220);
    tree->expandAll();
    grid->addWidget(new QLabel(QStringLiteral("Combined tree (keyword \"2-2\" in red, offline cameras greyed)"), page),
                    0, 0);
    grid->addWidget(tree, 1, 0);

    // A table with a tri-state header check box and model-given widths.
    auto* table = new CTreeViewModel(page);
    table->setHeaderData(0, Qt::Horizontal, QStringLiteral("Channel"));
    table->setHeaderData(1, Qt::Horizontal, QStringLiteral("Address"));
    // Column 0's header gets a check state, starting Unchecked, plus HeaderCheckRole and a width
    // of 160 given by the model.
    table->setHeaderData(0, Qt::Horizontal, int(Qt::Unchecked), Qt::CheckStateRole);
    table->setHeaderData(0, Qt::Horizontal, true, HeaderCheckRole);
    table->setHeaderData(0, Qt::Horizontal, 160, HeaderWidthRole);
    QList<CTreeViewItem*> rows;
    for (int r = 0; r < 6; ++r) {
        auto* item = new CTreeViewItem;
        item->SetText(0, QStringLiteral("Channel %1").arg(r + 1));
        // r % 3 == 0 checks rows 0 and 3, Channel 1 and Channel 4, so the checks start out mixed.
        item->SetCheckBoxState(0, r % 3 == 0);
        item->SetText(1, QStringLiteral("10.0.0.%1").arg(10 + r));
        rows << item;
    }
    auto* tableView = new CAbstractItemView(page);
    tableView->setRootIsDecorated(false);
    tableView->setModel(table);
    // The rows are inserted after the view already has the model, so the view receives them
    // through the model's row signals.
    table->insertRows(0, rows);
    grid->addWidget(new QLabel(QStringLiteral("Table with header check box and grid lines"), page), 0, 1);
    grid->addWidget(tableView, 1, 1);

    // A list as the combo boxes show it.
    auto* listModel = new CStandardItemModel(page);
    for (const char* name : {"Entrance", "Cash desk", "Storage", "Parking", "Back door", "Office"}) {
        listModel->appendRow(new CStandardItem(QString::fromLatin1(name)));
    }
    // Matching ignores case and looks for the keyword inside the text; among the six names only
    // "Back door" contains "door".
    listModel->setHeaderData(0, Qt::Horizontal, QStringList{QStringLiteral("door")}, HeaderFilterRole);
    auto* list = new CListView(page);
    list->setModel(listModel);
    grid->addWidget(new QLabel(QStringLiteral("List view, 34-pixel rows, keyword \"door\""), page), 2, 0);
    grid->addWidget(list, 3, 0);
    // Rows 1 and 3 share the spare height 3 : 2, the tree and table above the list.
    grid->setRowStretch(1, 3);
    grid->setRowStretch(3, 2);
    return page;
}

const GalleryPageRegistrar registrar("Item views", 40, &MakeItemViewsPage);

}  // namespace
