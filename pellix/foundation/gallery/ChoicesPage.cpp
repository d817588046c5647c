// Gallery page: check and radio buttons, radio-edit entries, menus with
// linked actions, sliders, spin box, segmented buttons and the observed area.
#include "GalleryPage.h"

#include "pellix/foundation/CAction.h"
#include "pellix/foundation/CCheckBox.h"
#include "pellix/foundation/CMenu.h"
#include "pellix/foundation/CMenuBar.h"
#include "pellix/foundation/CObservedWidget.h"
#include "pellix/foundation/CRadioButton.h"
#include "pellix/foundation/CRadioEditComb.h"
#include "pellix/foundation/CRankButton.h"
#include "pellix/foundation/CRankSlider.h"
#include "pellix/foundation/CSelfDrawnButton.h"
#include "pellix/foundation/CSlider.h"
#include "pellix/foundation/CSliderLineEdit.h"
#include "pellix/foundation/CSpinBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

// The box owns its vertical layout, so callers add widgets through box->layout().
QGroupBox* Group(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    new QVBoxLayout(box);
    return box;
}

QWidget* MakeChoicesPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    // Check and radio buttons, and the radio-edit entries in their three looks.
    QGroupBox* choices = Group(QStringLiteral("CCheckBox, CRadioButton, CRadioEditComb"), page);
    // A pre-checked box and two radio buttons, the first checked, show both check states side by
    // side.
    auto* check = new CCheckBox(QStringLiteral("Do not show again"), choices);
    check->setChecked(true);
    choices->layout()->addWidget(check);
    auto* radio = new CRadioButton(QStringLiteral("Main stream"), choices);
    radio->setChecked(true);
    choices->layout()->addWidget(radio);
    choices->layout()->addWidget(new CRadioButton(QStringLiteral("Sub stream"), choices));
    // One entry per show option, so all three looks appear together; each entry gets the same
    // fixed width, keeping them aligned.
    const struct {
        const char* text;
        CRadioEditComb::ShowOption option;
    } entries[] = {{"Weekdays (radio)", CRadioEditComb::ShowRadioButton},
                   {"Weekend (editing)", CRadioEditComb::ShowLineEdit},
                   {"Holidays (label)", CRadioEditComb::ShowLabel}};
    for (const auto& entry : entries) {
        auto* comb = new CRadioEditComb(QString::fromLatin1(entry.text), choices);
        comb->setFixedWidth(260);
        choices->layout()->addWidget(comb);
        comb->SetShowOption(entry.option);
    }
    grid->addWidget(choices, 0, 0);

    // A menu bar whose actions mirror onto tool buttons.
    QGroupBox* menus = Group(QStringLiteral("CMenuBar, CMenu, CAction linked to tool buttons"), page);
    auto* bar = new CMenuBar(menus);
    // With the native menu bar off, the bar is drawn inside the group box instead of being moved
    // to a platform-wide menu bar.
    bar->setNativeMenuBar(false);
    auto* view = new CMenu(QStringLiteral("View"), bar);
    bar->addMenu(view);
    bar->addMenu(new CMenu(QStringLiteral("Layout"), bar));
    menus->layout()->addWidget(bar);
    auto* buttons = new QWidget(menus);
    auto* row = new QHBoxLayout(buttons);
    const char* names[] = {"Record", "Snapshot", "Talk"};
    // Record is checkable and checked, Snapshot is a plain action and Talk is disabled. Each
    // action stores its index under "command" and is then linked to its own tool button.
    for (int i = 0; i < 3; ++i) {
        auto* action = new CAction(QString::fromLatin1(names[i]), view);
        action->InsertPairData(QStringLiteral("command"), i);
        action->setCheckable(i == 0);
        action->setChecked(i == 0);
        action->setEnabled(i != 2);
        action->setToolTip(QStringLiteral("%1 (linked)").arg(QString::fromLatin1(names[i])));
        view->addAction(action);
        auto* button = new QToolButton(buttons);
        row->addWidget(button);
        action->SetLinkButton(button);
    }
    menus->layout()->addWidget(buttons);
    // The label notes that the disabled state set on Talk's action shows on its linked button too.
    menus->layout()->addWidget(new QLabel(QStringLiteral("Talk is disabled on the action, so on its button."), menus));
    grid->addWidget(menus, 0, 1);

    // Sliders and the spin box.
    QGroupBox* sliders = Group(QStringLiteral("CSlider, CRankSlider, CSliderLineEdit, CSpinBox"), page);
    auto* slider = new CSlider(Qt::Horizontal, sliders);
    slider->setRange(0, 100);
    slider->setValue(35);
    slider->SetToolTipVisible(true);
    sliders->layout()->addWidget(slider);
    // The 0..100 range carries four tick labels below the slider; the rank is then set to 2
    // through the slot.
    auto* rank = new CRankSlider(Qt::Horizontal, sliders);
    rank->setRange(0, 100);
    rank->SetTextPosition(CRankSlider::TextBelow);
    rank->SetTickStrings({"Low", "Normal", "High", "Best"});
    rank->OnSetRankValue(2);
    rank->setMinimumHeight(44);
    sliders->layout()->addWidget(rank);
    auto* withField = new CSliderLineEdit(sliders);
    withField->SetRange(0, 255);
    // The value is set on the inner slider, inside the 0..255 range given to the pair.
    withField->Slider()->setValue(128);
    sliders->layout()->addWidget(withField);
    auto* spin = new CSpinBox(sliders);
    // The spin box starts at 16 within 1..64.
    spin->setRange(1, 64);
    spin->setValue(16);
    sliders->layout()->addWidget(spin);
    grid->addWidget(sliders, 1, 0);

    // Segmented buttons and the observed-area editor.
    QGroupBox* segments = Group(QStringLiteral("CRankButton, CSelfDrawnButton, CObservedWidget"), page);
    auto* rankButton = new CRankButton(segments);
    rankButton->setFixedSize(240, 30);
    rankButton->SetCurrentRank(2);
    segments->layout()->addWidget(rankButton);
    // Six segments drawn in the DrawCurrent style, labelled 1 to 6, with index 2 current.
    auto* pages = new CSelfDrawnButton(6, segments, CSelfDrawnButton::DrawCurrent);
    pages->SetTextList({"1", "2", "3", "4", "5", "6"});
    pages->setFixedHeight(26);
    pages->SetCurIndex(2);
    segments->layout()->addWidget(pages);
    auto* observed = new CObservedWidget(segments);
    // An alpha of 160 makes the area colour partly transparent.
    observed->SetColor(QColor(52, 120, 246, 160));
    observed->OnDrawObservedArea(45, 70, 8);
    segments->layout()->addWidget(observed);
    grid->addWidget(segments, 1, 1);

    // Row 2 is empty; stretching it keeps both group rows at the top.
    grid->setRowStretch(2, 1);
    return page;
}

const GalleryPageRegistrar registrar("Choices and sliders", 22, &MakeChoicesPage);

}  // namespace
