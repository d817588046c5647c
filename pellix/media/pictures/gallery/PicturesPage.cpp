// Gallery page: a paged label list of a few hundred generated pictures with
// its page bar, and an editable label to draw on.
#include "GalleryPage.h"
#include "PictureArt.h"

#include "pellix/itemviews/CPageInfo.h"
#include "pellix/media/pictures/CEditablePicLabel.h"
#include "pellix/media/pictures/CPicFrameList.h"
#include "pellix/media/pictures/CPicLabelList.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace Pellix;
using PictureArt::EnsureDefaultPicture;
using PictureArt::MakeSnapshot;

// A page bar under the list: the list's paging shows the current page, the
// bar's clicks show theirs.
CPageInfo* AddPageBar(CPicLabelList* list, QWidget* page)
{
    // The bar is a child of the page, so it is destroyed with the page.
    auto* pager = new CPageInfo(page);
    // The page is the context object, so this link is dropped when the page goes. Each page report
    // from the list sets the bar's page count, marks the current page, and shows that page in the
    // list.
    QObject::connect(list, &CPicLabelList::SignalSetPageInfo, page,
                     [list, pager](unsigned int total, unsigned int current) {
                         pager->SetPageInfo(total);
                         pager->ShowSelectedPage(current);
                         list->ShowPage(current);
                     });
    // A page chosen on the bar goes back to the list through OnShowPage.
    QObject::connect(pager, &CPageInfo::SignalShowPage, list, &CPicLabelList::OnShowPage);
    return pager;
}

QWidget* MakePicturesPage(QWidget* parent)
{
    EnsureDefaultPicture();
    auto* page = new QWidget(parent);
    // The QTemporaryDir has no parent. The lambda below deletes it when the page is destroyed,
    // which removes the folder, so the snapshot files last exactly as long as the page.
    auto* folder = new QTemporaryDir;
    QObject::connect(page, &QObject::destroyed, [folder] { delete folder; });
    // The subfolder name holds a space and a non-ASCII letter, so every path the list gets has
    // both.
    const QString dir = folder->path() + QStringLiteral("/snapshots ä");
    QDir().mkpath(dir);
    QStringList paths;
    for (int i = 1; i <= 300; ++i) {
        // Odd numbers give JPEG files and even numbers give PNG files. For example, i = 3 gives
        // "shot 3.jpg". With a null format, QImage::save picks the format from that suffix and
        // saves at quality 85.
        const QString path = dir + QStringLiteral("/shot %1.%2").arg(i).arg(i % 2 ? "jpg" : "png");
        MakeSnapshot(i, QSize(160, 120)).save(path, nullptr, 85);
        paths << path;
    }

    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    // The stretch of 3 against the right column's 1 gives the list side three quarters of any
    // spare width.
    layout->addLayout(left, 3);
    left->addWidget(new QLabel(QStringLiteral("Paged picture list (300 pictures)"), page));
    auto* list = new CPicLabelList(120, 90, page);
    list->setMinimumSize(520, 300);
    left->addWidget(list, 1);
    // The bar is connected before AddPics, so it also receives the page report that adding the
    // pictures triggers.
    left->addWidget(AddPageBar(list, page));
    // The 300 paths are all different, so a fresh list numbers them 1 to 300. The loop below
    // relies on those serials.
    list->AddPics(paths);
    // The serials 1, 8, 15 and so on up to 295 get a caption: 43 pictures in all.
    for (unsigned int serial = 1; serial <= 300; serial += 7) {
        list->SetPicText(serial, QStringLiteral("Camera %1").arg(serial));
    }
    // Called after the captions are set, so the page on screen is rebuilt with them.
    list->RefreshCurrentPage();
    list->SetPicSelected(2, true);
    list->SetPicSelected(3, true);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    right->addWidget(new QLabel(QStringLiteral("Editable picture (draw with the left button)"), page));
    auto* editable = new CEditablePicLabel(page);
    editable->setFixedSize(240, 180);
    editable->PutPicture(QPixmap::fromImage(MakeSnapshot(42, QSize(240, 180))));
    right->addWidget(editable);
    // A first stroke, drawn as the mouse would.
    const QList<QPoint> stroke{{20, 150}, {60, 110}, {100, 130}, {150, 60}, {220, 40}};
    // The press, each move with the left button held, and the release are delivered at once by
    // sendEvent. They draw one stroke through the five points before the page is shown.
    QMouseEvent press(QEvent::MouseButtonPress, stroke.first(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editable, &press);
    for (const QPoint& point : stroke) {
        QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editable, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, stroke.last(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editable, &release);
    auto* busy = new CPicLabel(page);
    busy->setFixedSize(120, 90);
    busy->SetAnimationState(3);
    right->addWidget(new QLabel(QStringLiteral("Loading"), page));
    right->addWidget(busy);
    // The stretch keeps the right column's widgets at the top.
    right->addStretch(1);
    return page;
}

// Frames with titles, rows and check boxes, one page of a paged frame list.
QWidget* MakePictureFramesPage(QWidget* parent)
{
    EnsureDefaultPicture();
    auto* page = new QWidget(parent);
    // The same ownership as on the other page: the files are deleted when this page is destroyed.
    auto* folder = new QTemporaryDir;
    QObject::connect(page, &QObject::destroyed, [folder] { delete folder; });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Picture frames (tick to select)"), page));
    auto* list = new CPicFrameList(250, 104, page);
    list->setMinimumSize(800, 360);
    layout->addWidget(list, 1);
    layout->addWidget(AddPageBar(list, page));
    const QStringList places{QStringLiteral("North gate"), QStringLiteral("Car park"), QStringLiteral("Lobby"),
                             QStringLiteral("Loading bay")};
    for (int i = 1; i <= 40; ++i) {
        const QString path = folder->path() + QStringLiteral("/capture %1.jpg").arg(i);
        // AddPic returns the serial that the title and the rows are set by.
        MakeSnapshot(i, QSize(220, 190)).save(path, nullptr, 85);
        const unsigned int serial = list->AddPic(path);
        list->SetPicTitle(serial, QStringLiteral("Capture %1").arg(i));
        // The place cycles with i % 4. For example, i = 1 gives "Car park" and i = 4 gives "North
        // gate". The time is padded to two digits, so i = 5 gives "10:05" and i = 40 gives
        // "10:40".
        list->AddRowTexts(serial, {QStringLiteral("Place:"), QStringLiteral("Time:")},
                          {places.at(i % places.size()), QStringLiteral("10:%1").arg(i, 2, 10, QLatin1Char('0'))});
    }
    list->RefreshCurrentPage();
    return page;
}

// These objects are built during static initialisation, before main, so both pages are registered
// with the gallery under these titles.
const GalleryPageRegistrar registrar("Picture lists", 95, &MakePicturesPage);
const GalleryPageRegistrar framesRegistrar("Picture frames", 95, &MakePictureFramesPage);

}  // namespace
