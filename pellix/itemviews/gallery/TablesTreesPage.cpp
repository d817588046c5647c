// Gallery page: table delegate cells, the table and tree views and the DPI-scaled table.
#include "GalleryPage.h"

#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CNewTableWidget.h"
#include "pellix/itemviews/CTableWidget.h"
#include "pellix/itemviews/CTreeView.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>

namespace {

using namespace Pellix;

// A 16 x 16 transparent pixmap holding an antialiased filled circle, inset by 1 pixel and without
// an outline.
QPixmap Dot(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    return pixmap;
}

QWidget* MakeTablesTreesPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    auto* table = new CTableWidget(page);
    table->SetHeaderLabels({QStringLiteral("Camera"), QStringLiteral("Progress"), QStringLiteral("Action"),
                            QStringLiteral("Kind"), QStringLiteral("State")});
    for (int r = 0; r < 5; ++r) {
        // Rows are added one at a time, so row r is the one just added when SetText(r, 0, ...)
        // fills it.
        table->AddBottomLevelItem();
        table->SetText(r, 0, QStringLiteral("Camera %1").arg(r + 1));
    }
    // Pixmaps with a text beside them.
    table->SetUserDefineData(0, 0, Dot(Qt::darkGreen), Pixmap1Role);
    table->SetUserDefineData(1, 0, Dot(Qt::darkGreen), Pixmap1Role);
    // Row 1 gets pixmaps in roles 1, 2 and 4, with role 3 left empty, and a tooltip for the
    // fourth.
    table->SetUserDefineData(1, 0, Dot(Qt::red), Pixmap2Role);
    table->SetUserDefineData(1, 0, Dot(Qt::blue), Pixmap4Role);
    table->SetUserDefineData(1, 0, QStringLiteral("Green, red and the fourth pixmap"), Pixmap4TipRole);
    table->SetUserDefineData(0, 0, QStringLiteral("online"), PixmapTextRole);
    // The display text is emptied, so row 0's only text is the one given in PixmapTextRole.
    table->SetUserDefineData(0, 0, QString(), Qt::DisplayRole);
    // Three pixmaps: kept at the right, so the text beside them has the left.
    table->SetUserDefineData(1, 0, QStringLiteral("Camera 2"), PixmapTextRole);
    table->SetUserDefineData(1, 0, QString(), Qt::DisplayRole);
    // The alignment is stored as a uint.
    table->SetUserDefineData(1, 0, uint(Qt::AlignRight), PixmapAlignmentRole);
    for (int r = 0; r < 5; ++r) {
        // The progress runs 10, 30, 50, 70, 90 for rows 0 to 4. The size hint asks only for a
        // 34-pixel row height and leaves the width at 0.
        table->SetUserDefineData(r, 1, 20 * r + 10, ProgressRole);
        table->SetUserDefineData(r, 0, QSize(0, 34), Qt::SizeHintRole);
    }
    // Only row 1 of the Action column gets a centred "Download" button.
    table->SetUserDefineData(1, 2, QStringLiteral("Download"), ButtonRole);
    table->SetUserDefineData(1, 2, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    table->SetText(2, 3, QStringLiteral("Dome"));
    // The cell text "Dome" equals the first combo entry, and the cell is made editable by adding
    // the flag to its existing ones.
    table->SetUserDefineData(2, 3, QStringList{QStringLiteral("Dome"), QStringLiteral("Bullet")}, ComboItemsRole);
    table->SetFlags(2, 3, table->GetFlags(2, 3) | Qt::ItemIsEditable);
    table->SetText(3, 3, QStringLiteral("2024-02-29"));
    // The date-time is 29 February 2024 at 08:00, and the cell text shows the same date.
    table->SetUserDefineData(3, 3, QDateTime(QDate(2024, 2, 29), QTime(8, 0)), DateTimeRole);
    table->SetFlags(3, 3, table->GetFlags(3, 3) | Qt::ItemIsEditable);
    table->SetText(3, 4, QStringLiteral("alarm"));
    // Row 3 gets a pale cell background behind "alarm"; row 4 gets a green 60 x 20 box labelled
    // "OK".
    table->SetUserDefineData(3, 4, QColor(250, 220, 220), CellColorRole);
    table->SetUserDefineData(4, 4, QColor(80, 160, 90), BoxColorRole);
    table->SetUserDefineData(4, 4, 60, BoxWidthRole);
    table->SetUserDefineData(4, 4, 20, BoxHeightRole);
    table->SetUserDefineData(4, 4, QStringLiteral("OK"), BoxTextRole);
    table->setColumnWidth(0, 160);
    table->setColumnWidth(1, 120);
    table->setColumnWidth(2, 140);
    table->setMinimumHeight(220);
    grid->addWidget(new QLabel(QStringLiteral("CTableWidget with CMoreRightPixmapDelegate cells"), page), 0, 0, 1, 2);
    grid->addWidget(table, 1, 0, 1, 2);

    // Two sites, each with three door cameras; every item starts Unchecked and is made
    // user-checkable.
    auto* model = new QStandardItemModel(page);
    for (const char* siteName : {"North site", "South site"}) {
        auto* site = new QStandardItem(QString::fromLatin1(siteName));
        site->setData(int(Qt::Unchecked), Qt::CheckStateRole);
        for (const char* door : {"Front door", "Back door", "Garage"}) {
            auto* camera = new QStandardItem(QString::fromLatin1(door));
            camera->setData(int(Qt::Unchecked), Qt::CheckStateRole);
            camera->setFlags(camera->flags() | Qt::ItemIsUserCheckable);
            site->appendRow(camera);
        }
        site->setFlags(site->flags() | Qt::ItemIsUserCheckable);
        model->appendRow(site);
    }
    auto* tree = new CTreeView(page);
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->ExpandAll(QModelIndex());
    // The checks are set after the tree has the model, so they arrive as data changes. North site
    // is checked as a whole, and in South site only Garage (child 2) is checked.
    model->item(0)->setData(int(Qt::Checked), Qt::CheckStateRole);
    model->item(1)->child(2)->setData(int(Qt::Checked), Qt::CheckStateRole);
    grid->addWidget(new QLabel(QStringLiteral("CTreeView (check states follow children)"), page), 2, 0);
    grid->addWidget(tree, 3, 0);

    auto* scaled = new CNewTableWidget(page);
    scaled->setRowCount(3);
    scaled->setColumnCount(3);
    for (int i = 0; i < 3; ++i) {
        scaled->setRowHeight(i, 30);
        scaled->setColumnWidth(i, 60);
        for (int j = 0; j < 3; ++j) {
            // The cells number 1 to 9 row by row: i * 3 + j + 1, so row 1, column 2 shows 6. Rows
            // are 30 pixels high and columns 60 wide.
            scaled->setItem(i, j, new QTableWidgetItem(QString::number(i * 3 + j + 1)));
        }
    }
    grid->addWidget(new QLabel(QStringLiteral("CNewTableWidget (96-DPI sizes)"), page), 2, 1);
    grid->addWidget(scaled, 3, 1);
    return page;
}

const GalleryPageRegistrar registrar("Tables and trees", 41, &MakeTablesTreesPage);

}  // namespace
