// Gallery page: a combo box on the "All" model and a tree on the checkable model.
#include "GalleryPage.h"

#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/itemviews/CCheckableModel.h"
#include "pellix/itemviews/CComboBoxModel.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CTreeView.h"

#include <QGridLayout>
#include <QLabel>
#include <QStandardItemModel>

namespace {

using namespace Pellix;

// Stores the state in CheckStateDataRole, not Qt::CheckStateRole; the tests show that
// CCheckableModel reads and writes that role.
QStandardItem* Site(const QString& name, bool checked)
{
    auto* item = new QStandardItem(name);
    item->setData(int(checked ? Qt::Checked : Qt::Unchecked), CheckStateDataRole);
    return item;
}

QStandardItemModel* MakeSites(QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    const struct {
        const char* site;
        QStringList cameras;
    } sites[] = {{"Head office", {"Entrance", "Reception", "Server room"}},
                 {"Depot", {"Gate", "Loading bay"}},
                 {"Shop", {"Till", "Stock room", "Street"}}};
    // The flag is not reset for each site, so it alternates across all cameras: Entrance on,
    // Reception off, Server room on, Gate off, Loading bay on, Till off, Stock room on, Street
    // off.
    bool checked = true;
    for (const auto& s : sites) {
        // The site is created Unchecked and only set to PartiallyChecked once all its cameras have
        // been appended.
        QStandardItem* site = Site(QString::fromLatin1(s.site), false);
        for (const QString& camera : s.cameras) {
            site->appendRow(Site(camera, checked));
            checked = !checked;
        }
        // Some cameras of every site are checked: the site starts partly checked.
        site->setData(int(Qt::PartiallyChecked), CheckStateDataRole);
        model->appendRow(site);
    }
    return model;
}

// Lists the display text of every checked index, in model order, and shows "none" when there is
// none.
void ShowChecked(const CCheckableModel* model, QLabel* label)
{
    QStringList names;
    for (const QModelIndex& index : model->GetCheckedIndexs()) {
        names << index.data().toString();
    }
    label->setText(QStringLiteral("Checked: %1").arg(names.isEmpty() ? QStringLiteral("none") : names.join(", ")));
}

QWidget* MakeCheckableModelsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    auto* comboModel = new CComboBoxModel(page);
    auto* cameras = new QStandardItemModel(page);
    for (const char* name : {"Entrance", "Reception", "Gate", "Loading bay", "Till"}) {
        cameras->appendRow(new QStandardItem(QString::fromLatin1(name)));
    }
    // The combo model keeps its own "All" row first, so the combo has six rows, and index 0
    // selects "All".
    comboModel->AddComboBoxModel(cameras);
    auto* combo = new CComboBox(page);
    combo->setModel(comboModel);
    combo->setCurrentIndex(0);
    combo->setFixedWidth(200);
    grid->addWidget(new QLabel(QStringLiteral("Camera"), page), 0, 0);
    grid->addWidget(combo, 0, 1, Qt::AlignLeft);

    auto* sites = MakeSites(page);
    auto* checkable = new CCheckableModel(page);
    checkable->SetSourceModel(sites);
    auto* tree = new CTreeView(page);
    tree->setModel(checkable);
    tree->setHeaderHidden(true);
    tree->expandAll();
    auto* checkedLabel = new QLabel(page);
    checkedLabel->setWordWrap(true);
    auto* uncheck = new CPushButton(QStringLiteral("Uncheck all"), page);
    // The lambda ignores the signal's arguments and rebuilds the whole label text on every data
    // change, wherever in the tree the change happened.
    QObject::connect(checkable, &QAbstractItemModel::dataChanged, checkedLabel,
                     [checkable, checkedLabel] { ShowChecked(checkable, checkedLabel); });
    // Only the top-level site rows are passed to SetUnChecked; the tests show that this also
    // clears each site's whole subtree.
    QObject::connect(uncheck, &QPushButton::clicked, checkable, [checkable] {
        for (int row = 0; row < checkable->rowCount(); ++row) {
            checkable->SetUnChecked(checkable->index(row, 0));
        }
    });
    // Nothing has changed yet, so the label is filled once by hand.
    ShowChecked(checkable, checkedLabel);
    grid->addWidget(tree, 1, 0, 1, 3);
    grid->addWidget(checkedLabel, 2, 0, 1, 2);
    grid->addWidget(uncheck, 2, 2);
    grid->setColumnStretch(1, 1);
    return page;
}

const GalleryPageRegistrar registrar("Checkable and combo models", 46, &MakeCheckableModelsPage);

}  // namespace
