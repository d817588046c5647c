// Gallery page: the multi-page tree view and both pagers on their own.
#include "GalleryPage.h"

#include "pellix/itemviews/CMultiPageTreeView.h"
#include "pellix/itemviews/CPageInfo.h"
#include "pellix/itemviews/CPagerCtrl.h"
#include "pellix/itemviews/CTreeViewItem.h"
#include "pellix/itemviews/CTreeViewModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

// 240 rows: cameras cycle from 1 to 12 and lengths from 5 to 49 minutes. For example, i = 0 gives
// Recording 1, Camera 1, 5 min, and i = 45 wraps back to 5 min.
CTreeViewModel* MakeRecordings(QObject* parent)
{
    auto* model = new CTreeViewModel(parent);
    const QStringList headers = {QStringLiteral("Recording"), QStringLiteral("Camera"), QStringLiteral("Length")};
    for (int c = 0; c < headers.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, headers.at(c));
    }
    QList<CTreeViewItem*> items;
    for (int i = 0; i < 240; ++i) {
        auto* item = new CTreeViewItem;
        item->SetText(0, QStringLiteral("Recording %1").arg(i + 1));
        item->SetText(1, QStringLiteral("Camera %1").arg(i % 12 + 1));
        item->SetText(2, QStringLiteral("%1 min").arg(i % 45 + 5));
        items << item;
    }
    model->insertRows(0, items);
    return model;
}

// A titled block: the title over the content, laid out top to bottom.
QWidget* Section(const QString& title, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(new QLabel(title, box));
    return box;
}

QWidget* MakePagedViewsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    auto* paged = new CMultiPageTreeView(page);
    // The model is parented to the view and is destroyed with it.
    paged->SetModel(MakeRecordings(paged));
    grid->addWidget(paged, 0, 0, 1, 2);

    auto* infoBox = Section(QStringLiteral("Numbered page bar (25 pages)"), page);
    // Section always installs a QVBoxLayout, so the cast matches the layout's real type.
    auto* infoLayout = static_cast<QVBoxLayout*>(infoBox->layout());
    auto* info = new CPageInfo(infoBox);
    auto* infoLabel = new QLabel(infoBox);
    // Connected before the page is set, so a SignalShowPage emitted by ShowSelectedPage(13)
    // already updates the label.
    QObject::connect(info, &CPageInfo::SignalShowPage, infoLabel, [infoLabel](unsigned int shown) {
        infoLabel->setText(QStringLiteral("Showing page %1").arg(shown));
    });
    info->SetPageInfo(25);
    info->ShowSelectedPage(13);
    infoLayout->addWidget(info);
    infoLayout->addWidget(infoLabel);
    grid->addWidget(infoBox, 1, 0, 1, 2);

    const struct {
        const char* title;
        unsigned int count;
        unsigned int page;
    } pagers[] = {{"Compact pager (20 pages)", 20, 8}, {"Compact pager (5 pages)", 5, 5}};
    int column = 0;
    for (const auto& p : pagers) {
        auto* box = Section(QString::fromLatin1(p.title), page);
        auto* layout = box->layout();
        auto* pager = new CPagerCtrl(box);
        pager->SetPageCount(p.count);
        pager->ShowSelectedPage(p.page, true);
        layout->addWidget(pager);
        // The pagers sit side by side in grid row 2, in columns 0 and 1.
        grid->addWidget(box, 2, column++);
    }
    // Only row 0 stretches, so the paged tree takes the spare height and the bars keep their
    // natural height.
    grid->setRowStretch(0, 1);
    return page;
}

const GalleryPageRegistrar registrar("Paged views and pagers", 44, &MakePagedViewsPage);

}  // namespace
