// Gallery page: combo boxes, search lines, tree-popup combo boxes, path selection
// and the data-object mapper.
#include "GalleryPage.h"

#include "pellix/foundation/CCheckBox.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CDataObjectMapper.h"
#include "pellix/foundation/CFilterComboBox.h"
#include "pellix/foundation/CLocationComboBox.h"
#include "pellix/foundation/CLocationViewWidget.h"
#include "pellix/foundation/CMultilevelComboBox.h"
#include "pellix/foundation/CPathComboBox.h"
#include "pellix/foundation/CPathFrame.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CSearchComboBox.h"
#include "pellix/foundation/CSearchLine.h"
#include "pellix/foundation/CSearchLineEdit.h"
#include "pellix/itemviews/CStandardItem.h"
#include "pellix/itemviews/CStandardItemModel.h"
#include "pellix/itemviews/CTreeView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

#include <memory>

namespace {

using namespace Pellix;

// Each call builds a new model owned by the given parent, so every widget below gets its own copy.
// Two sites hold three doors each, and only the site rows get kSelectableRole set to false.
CStandardItemModel* MakeSites(QObject* parent)
{
    auto* model = new CStandardItemModel(parent);
    for (const char* siteName : {"North site", "South site"}) {
        auto* site = new CStandardItem(QString::fromLatin1(siteName));
        site->setData(false, CMultilevelComboBox::kSelectableRole);
        for (const char* door : {"Front door", "Back door", "Garage"}) {
            site->appendRow(new CStandardItem(QString::fromLatin1(door)));
        }
        model->appendRow(site);
    }
    return model;
}

QWidget* MakeCombosPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* columns = new QHBoxLayout(page);
    auto* form = new QFormLayout;
    columns->addLayout(form, 1);
    const QStringList cameras{QStringLiteral("Lobby camera"), QStringLiteral("Garage camera"),
                              QStringLiteral("Front door"), QStringLiteral("Back door")};

    auto* combo = new CComboBox(page);
    for (const QString& text : cameras) {
        // The same text is given twice, with an empty QVariant.
        combo->AddItem(text, text, QVariant());
    }
    form->addRow(QStringLiteral("CComboBox"), combo);

    auto* filter = new CFilterComboBox(page);
    filter->addItems(cameras);
    // The edit line starts with "door" typed in, so the filter has text from the first show.
    filter->lineEdit()->setText(QStringLiteral("door"));
    form->addRow(QStringLiteral("CFilterComboBox"), filter);

    auto* search = new CSearchComboBox(page);
    search->addItems(cameras);
    form->addRow(QStringLiteral("CSearchComboBox"), search);

    auto* searchLine = new CSearchLine(page);
    searchLine->setText(QStringLiteral("camera"));
    form->addRow(QStringLiteral("CSearchLine"), searchLine);

    auto* searchEdit = new CSearchLineEdit(page);
    searchEdit->SetPlaceholderText(QStringLiteral("Find a task"));
    form->addRow(QStringLiteral("CSearchLineEdit"), searchEdit);

    auto* location = new CLocationComboBox(page);
    location->SetLocationModel(MakeSites(location));
    // Index 1 is the second top-level row, "South site".
    location->setCurrentIndex(1);
    form->addRow(QStringLiteral("CLocationComboBox"), location);

    auto* multilevel = new CMultilevelComboBox(page);
    CStandardItemModel* sites = MakeSites(multilevel);
    multilevel->SetModel(sites);
    // Row 0 at the top is "North site", and row 2 beneath it is its "Garage", so a door rather
    // than a site is current.
    multilevel->SetCurrentIndex(sites->index(2, 0, sites->index(0, 0)));
    form->addRow(QStringLiteral("CMultilevelComboBox"), multilevel);

    auto* pathCombo = new CPathComboBox(page);
    pathCombo->SetFileMode(QFileDialog::Directory);
    // A path with spaces and non-ASCII letters, with a trailing slash, given in directory mode.
    pathCombo->addItem(QStringLiteral("/srv/Überwachung Bilder/"));
    form->addRow(QStringLiteral("CPathComboBox"), pathCombo);

    auto* pathFrame = new CPathFrame(page);
    pathFrame->SetFileMode(QFileDialog::ExistingFile);
    pathFrame->SetDirectory(QStringLiteral("/srv/snapshots"));
    form->addRow(QStringLiteral("CPathFrame"), pathFrame);

    // One switch drives two buttons through the mapper.
    auto mapper = std::make_shared<CDataObjectMapper>();
    auto* mapped = new QWidget(page);
    auto* row = new QHBoxLayout(mapped);
    row->setContentsMargins(0, 0, 0, 0);
    auto* enable = new CCheckBox(mapped);
    enable->setText(QStringLiteral("Enable"));
    auto* start = new CPushButton(QStringLiteral("Start"), mapped);
    auto* stop = new CPushButton(QStringLiteral("Stop"), mapped);
    row->addWidget(enable);
    row->addWidget(start);
    row->addWidget(stop);
    // Key 1 drives the "enabled" property of both buttons. Setting it to false next keeps them in
    // step with the unchecked box from the start.
    mapper->AddMapping(1, "enabled", start);
    mapper->AddMapping(1, "enabled", stop);
    mapper->SetMappedValue(1, false);
    // The connection's context is the row widget, so the lambda, and with it this copy of the
    // mapper, goes when that widget is destroyed.
    QObject::connect(enable, &QAbstractButton::toggled, mapped, [mapper](bool on) { mapper->SetMappedValue(1, on); });
    form->addRow(QStringLiteral("CDataObjectMapper"), mapped);

    // The location search line over a tree, with matches in red.
    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);
    auto* tree = new CTreeView(page);
    // The tree gets its own site model and is fully expanded, so door rows are on show before the
    // filter text is set.
    tree->setModel(MakeSites(tree));
    tree->setHeaderHidden(true);
    tree->expandAll();
    auto* locate = new CLocationViewWidget(page);
    locate->SetView(tree);
    locate->SetCurrentFilterText(QStringLiteral("garage"));
    right->addWidget(new QLabel(QStringLiteral("CLocationViewWidget"), page));
    // The search line goes above the tree it searches.
    right->addWidget(locate);
    right->addWidget(tree);
    return page;
}

const GalleryPageRegistrar registrar("Combo boxes and search", 42, &MakeCombosPage);

}  // namespace
