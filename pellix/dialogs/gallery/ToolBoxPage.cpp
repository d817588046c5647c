// Gallery page: tool boxes.
#include "GalleryPage.h"

#include "pellix/dialogs/CCustomToolBox.h"
#include "pellix/dialogs/CToolBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

using Pellix::CCustomToolBox;
using Pellix::CToolBox;

QWidget* MakeToolBoxPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* row = new QHBoxLayout(page);

    // Three sections of three entries each, such as "Warehouse - camera 2". Each list is capped at
    // a height of 90.
    auto* custom = new CCustomToolBox(page);
    const char* groups[] = {"Front door", "Warehouse", "Cash desk"};
    for (const char* group : groups) {
        // Created without a parent and passed to AddItem with its group name as the title.
        auto* list = new QListWidget;
        for (int i = 1; i <= 3; ++i) {
            list->addItem(QStringLiteral("%1 - camera %2").arg(QString::fromUtf8(group)).arg(i));
        }
        list->setMaximumHeight(90);
        custom->AddItem(list, QString::fromUtf8(group));
    }
    custom->SetExpandOrCollapseIndex(0, true);
    // A click only reports; this page toggles the section it names.
    QObject::connect(custom, QOverload<int, bool>::of(&CCustomToolBox::SignalClickedItem), custom,
                     [custom](int index, bool expanded) { custom->SetExpandOrCollapseIndex(index, !expanded); });
    auto* left = new QVBoxLayout();
    left->addWidget(new QLabel(QStringLiteral("Custom tool box (click a title)"), page));
    left->addWidget(custom);
    left->addStretch();
    // Both halves get stretch factor 1, so the row's width is split equally.
    row->addLayout(left, 1);

    auto* plain = new CToolBox(page);
    plain->addItem(new QLabel(QStringLiteral("First page")), QStringLiteral("First"));
    plain->addItem(new QLabel(QStringLiteral("Second page")), QStringLiteral("Second"));
    auto* right = new QVBoxLayout();
    right->addWidget(new QLabel(QStringLiteral("Tool box"), page));
    right->addWidget(plain, 1);
    row->addLayout(right, 1);
    return page;
}

const GalleryPageRegistrar registrar("Tool boxes", 86, &MakeToolBoxPage);

}  // namespace
