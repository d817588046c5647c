// Gallery pages: picture groups with title buttons, folding and paging, and a
// buffered list of 5,000 generated pictures in its scroll area.
#include "GalleryPage.h"
#include "PictureArt.h"

#include "pellix/media/pictures/CPicLabelBufferArea.h"
#include "pellix/media/pictures/CPicLabelBufferList.h"
#include "pellix/media/pictures/CPictureGroup.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace Pellix;
using PictureArt::MakeSnapshot;

// A folder of generated snapshots that lives as long as the page.
QStringList MakeSnapshots(QWidget* page, const QString& subfolder, int count, const QSize& size)
{
    // The temporary folder is deleted with the page, and QTemporaryDir then removes the files in
    // it.
    auto* folder = new QTemporaryDir;
    QObject::connect(page, &QObject::destroyed, [folder] { delete folder; });
    const QString dir = folder->path() + QLatin1Char('/') + subfolder;
    QDir().mkpath(dir);
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        // Every third picture is saved as PNG, the rest as JPEG: 1 and 2 give jpg, 3 gives png.
        const QString path = dir + QStringLiteral("/snapshot %1.%2").arg(i).arg(i % 3 ? "jpg" : "png");
        // With no format given, the suffix picks it; 80 is the save quality.
        MakeSnapshot(i, size).save(path, nullptr, 80);
        paths << path;
    }
    return paths;
}

// Title-bar command icons drawn for the gallery: a play triangle, an export arrow.
QIcon CommandIcon(bool play)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x5C, 0x67, 0x73), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (play) {
        painter.setBrush(QColor(0x2F, 0x80, 0xED));
        painter.drawPolygon(QPolygonF({QPointF(4, 3), QPointF(13, 8), QPointF(4, 13)}));
    } else {
        painter.drawLine(QPointF(8, 2.5), QPointF(8, 10));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 6.5), QPointF(8, 10), QPointF(11.5, 6.5)}));
        painter.drawLine(QPointF(3, 13.5), QPointF(13, 13.5));
    }
    return QIcon(pixmap);
}

// Clicks the expand button in the title bar of the named group, as a user would.
void ClickTitleExpand(CPictureGroup* group, const QString& title)
{
    // Bars are found by the object name set in the CTitleBar constructor, and by the title the
    // label holds as its tool tip. Only an expanded bar's button carries the name m_pExpandButton,
    // so on a folded bar nothing is clicked. The search stops at the first visible match.
    for (QWidget* bar : group->findChildren<QWidget*>(QStringLiteral("CTitleBar"))) {
        auto* label = bar->findChild<QWidget*>(QStringLiteral("label"));
        if (bar->isVisible() && label && label->toolTip() == title) {
            if (auto* button = bar->findChild<QPushButton*>(QStringLiteral("m_pExpandButton"))) {
                button->click();
            }
            return;
        }
    }
}

QWidget* MakePictureGroupsPage(QWidget* parent)
{
    PictureArt::EnsureDefaultPicture();
    auto* page = new QWidget(parent);
    const QStringList paths = MakeSnapshots(page, QStringLiteral("groups ä"), 90, QSize(128, 96));
    auto* layout = new QVBoxLayout(page);
    auto* status = new QLabel(QStringLiteral("Click a picture; double-click a title bar to select its group"), page);

    auto* group = new CPictureGroup(page);
    group->setMinimumSize(880, 520);
    // Titles are 30 high, items 98 by 74 with the two added pixels, and the indent is 8.
    group->Init(30, 96, 72, 8);
    QList<tagTitleBtnInfo> buttons;
    tagTitleBtnInfo play;
    // Role 1 plays and role 2 exports; these numbers come back in SignalTitleBtnClicked.
    play.iRole = 1;
    play.strTips = QStringLiteral("Play the group's recordings");
    play.icon = CommandIcon(true);
    tagTitleBtnInfo save;
    save.iRole = 2;
    save.strTips = QStringLiteral("Export the group's pictures");
    save.icon = CommandIcon(false);
    buttons << play << save;
    group->AddButtoninTitle(&buttons);
    // The list is empty, so the groups get numbers 1 to 4 in this order; the car park is 2 and
    // North gate is 1.
    group->AddPicGroup(QStringLiteral("North gate"), paths.mid(0, 12));
    const unsigned int carPark = group->AddPicGroup(QStringLiteral("Car park"), paths.mid(12, 20));
    group->AddPicGroup(QStringLiteral("Lobby"), paths.mid(32, 6));
    group->AddPicGroup(QStringLiteral("Loading bay"), paths.mid(38, 40));
    // Only the car park's export button is disabled; the template stays enabled for the other
    // groups.
    group->UpdateTitleBtn(2, false, carPark);
    QObject::connect(group, &CPictureGroup::SignalTitleBtnClicked, status, [status](int role, unsigned int lsh) {
        status->setText(QStringLiteral("Title button %1 of group %2").arg(role).arg(lsh));
    });
    QObject::connect(group, &CPictureGroup::SignalPicDbClicked, status, [status](unsigned int lsh) {
        status->setText(QStringLiteral("Picture %1 double-clicked").arg(lsh));
    });

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Picture groups (four groups, paged)"), page), 1);
    auto* foldAll = new QPushButton(QStringLiteral("Fold all"), page);
    auto* expandAll = new QPushButton(QStringLiteral("Expand all"), page);
    auto* next = new QPushButton(QStringLiteral("Select next"), page);
    QObject::connect(foldAll, &QPushButton::clicked, group, &CPictureGroup::FoldAllPicList);
    QObject::connect(expandAll, &QPushButton::clicked, group, &CPictureGroup::ExpandAllPicList);
    // Moves the first selection found to the next picture.
    QObject::connect(next, &QPushButton::clicked, group, &CPictureGroup::OnMoveToNext);
    bar->addWidget(foldAll);
    bar->addWidget(expandAll);
    bar->addWidget(next);
    layout->addLayout(bar);
    layout->addWidget(group, 1);
    layout->addWidget(status);
    // Once on screen: the car park folded to its title and a picture selected.
    PictureArt::OnceShown(group, [group] {
        ClickTitleExpand(group, QStringLiteral("Car park"));
        CPicLabelList* grid = nullptr;
        if (group->GetPicListbyLsh(1, &grid)) {
            grid->SetPicSelected(3, true);
        }
    });
    return page;
}

QWidget* MakeBufferedPicturesPage(QWidget* parent)
{
    PictureArt::EnsureDefaultPicture();
    auto* page = new QWidget(parent);
    const int count = 5000;
    const QStringList paths = MakeSnapshots(page, QStringLiteral("buffered 图"), count, QSize(96, 72));
    auto* layout = new QHBoxLayout(page);
    // Area and list share one view size of 640 by 470 and one picture size of 96 by 72.
    auto* area = new CPicLabelBufferArea(640, 470, 96, 72, page);
    auto* list = new CPicLabelBufferList(640, 470, 96, 72);
    area->SetPicLabelList(list);
    list->AddAndShowPics(paths);
    layout->addWidget(area, 0, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Buffered picture list\n%1 pictures, added 100 at a time while scrolling; "
                                            "only rows near the view hold their pictures")
                                 .arg(count),
                             page);
    title->setWordWrap(true);
    auto* rows = new QLabel(page);
    rows->setWordWrap(true);
    // Reads the list's counters; it runs once now and again on each SignalLoadFinished.
    auto showRows = [list, rows] {
        rows->setText(QStringLiteral("Pictures added: %1\nRows in view: %2 to %3 of %4\nRows loaded: %5 to %6")
                          .arg(list->GetAllPicLsh().size())
                          .arg(list->GetFirstViewRow())
                          .arg(list->GetLastViewRow())
                          .arg(list->GetTotalRows())
                          .arg(list->GetFirstBufferRow())
                          .arg(list->GetLastBufferRow()));
    };
    QObject::connect(list, &CPicLabelBufferList::SignalLoadFinished, rows, showRows);
    showRows();
    side->addWidget(title);
    side->addWidget(rows);
    side->addStretch(1);
    layout->addLayout(side, 1);
    // Once on screen: scrolled down a little, one picture selected.
    PictureArt::OnceShown(area, [area, list] {
        // QList::value gives 0 when fewer than 48 numbers exist.
        list->SetPicSelected(list->GetAllPicLsh().value(47), true);
        // Scrolls down by 14 single steps of the scroll bar.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->singleStep() * 14);
    });
    return page;
}

// Both pages are registered during static initialisation, each with its name, 95 and its factory.
const GalleryPageRegistrar groupsRegistrar("Picture groups", 95, &MakePictureGroupsPage);
const GalleryPageRegistrar bufferedRegistrar("Buffered pictures", 95, &MakeBufferedPicturesPage);

}  // namespace
