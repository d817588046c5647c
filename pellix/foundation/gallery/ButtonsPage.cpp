// Gallery page: push and tool buttons in their states.
#include "GalleryPage.h"

#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CDelayButton.h"
#include "pellix/foundation/CDelayMouseEnterToolButton.h"
#include "pellix/foundation/CFancyButton.h"
#include "pellix/foundation/CIconButton.h"
#include "pellix/foundation/CIconStatusButton.h"
#include "pellix/foundation/CToolButton.h"
#include "pellix/foundation/CToolIconButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

// A 16x16 transparent pixmap with an anti-aliased filled circle, inset by one pixel, stands in for
// real icons.
QIcon Dot(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    return QIcon(pixmap);
}

QWidget* MakeButtonsPage(QWidget* parent)
{
    using namespace Pellix;
    auto* page = new QWidget(parent);
    // Qt style sheets write a namespaced class as Pellix--CCommandButton, with "--" for "::". The
    // rules set colours for the hover, pressed, disabled and checked states, so each state is
    // visible on its sample.
    page->setStyleSheet(QStringLiteral(
        "Pellix--CCommandButton { background: #3478f6; color: white; border-radius: 3px; padding: 4px 12px; }"
        "Pellix--CCommandButton:hover { background: #5a93f8; }"
        "Pellix--CCommandButton:pressed { background: #2157c4; }"
        "Pellix--CCommandButton:disabled { background: #b8c6dc; }"
        "Pellix--CCommandButton:checked { background: #1d3f85; }"
        "Pellix--CFancyButton { text-align: left; padding-left: 8px; }"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    // The lambda captures row by reference, so each call puts the label in column 0 and the
    // widgets from column 1 on one new row.
    auto addRow = [&](const QString& name, QList<QWidget*> widgets) {
        grid->addWidget(new QLabel(name, page), row, 0);
        int column = 1;
        for (QWidget* w : widgets) {
            grid->addWidget(w, row, column++);
        }
        ++row;
    };

    auto* plain = new CPushButton(Dot(Qt::red), QStringLiteral("Save & Close"), page);
    auto* narrow = new CPushButton(Dot(Qt::red), QStringLiteral("Recording"), page);
    // The fixed width of 70 is smaller than the icon and the text together need.
    narrow->setFixedWidth(70);
    narrow->setToolTip(QStringLiteral("Too narrow for icon and text: text only"));
    auto* disabledPlain = new CPushButton(QStringLiteral("Disabled"), page);
    disabledPlain->setEnabled(false);
    addRow(QStringLiteral("CPushButton"), {plain, narrow, disabledPlain});

    auto* normal = new CCommandButton(page);
    normal->setText(QStringLiteral("Normal"));
    auto* checked = new CCommandButton(page);
    checked->setText(QStringLiteral("Checked"));
    checked->setCheckable(true);
    checked->setChecked(true);
    auto* disabled = new CCommandButton(page);
    disabled->setText(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    addRow(QStringLiteral("CCommandButton"), {normal, checked, disabled});

    auto* delay = new CDelayButton(QStringLiteral("Click me"), page);
    auto* delayLabel = new QLabel(QStringLiteral("signal 2 s after the last release"), page);
    // The label's text changes only when the delayed signal arrives, so a change shows the delay
    // has passed.
    QObject::connect(delay, &CDelayButton::SignalDelayRelease, delayLabel,
                     [delayLabel] { delayLabel->setText(QStringLiteral("SignalDelayRelease")); });
    addRow(QStringLiteral("CDelayButton"), {delay, delayLabel});

    // One icon is set for each combination of hover, checked and disabled, so toggling and
    // disabling the button shows every icon.
    auto* toolIcon = new CToolIconButton(page);
    toolIcon->setCheckable(true);
    toolIcon->SetHoverIcon(Dot(QColor(80, 150, 255)));
    toolIcon->SetCheckedNormalIcon(Dot(QColor(40, 170, 90)));
    toolIcon->SetCheckedHoverIcon(Dot(QColor(90, 220, 140)));
    toolIcon->SetDisabledIcon(Dot(Qt::lightGray));
    toolIcon->SetCheckedDisabledIcon(Dot(Qt::darkGreen));
    toolIcon->SetNormalIcon(Dot(Qt::gray));
    toolIcon->setText(QStringLiteral("Toggle"));
    addRow(QStringLiteral("CToolIconButton"), {toolIcon});

    auto* iconButton = new CIconButton(page);
    QPixmap pixmap = Dot(QColor(230, 120, 30)).pixmap(16, 16);
    iconButton->SetPixmap(pixmap);
    iconButton->setFixedSize(28, 28);
    // Both buttons share one pixmap; only the second turns on the animation and draws its icon at
    // 35 % opacity.
    auto* fadedButton = new CIconButton(page);
    fadedButton->SetPixmap(pixmap);
    fadedButton->setFixedSize(28, 28);
    fadedButton->SetOpenAnimation(true);
    fadedButton->SetIconOpacity(0.35f);
    addRow(QStringLiteral("CIconButton (opaque, 35 %)"), {iconButton, fadedButton});

    auto* fancy = new CFancyButton(page);
    fancy->setText(QStringLiteral("Camera group"));
    fancy->setMinimumWidth(260);
    fancy->setMinimumHeight(29);
    // Three sub-buttons, each with a letter and a coloured dot, are added inside the one button.
    fancy->AddButton(QStringLiteral("A"), Dot(Qt::red));
    fancy->AddButton(QStringLiteral("B"), Dot(Qt::green));
    fancy->AddButton(QStringLiteral("C"), Dot(Qt::blue));
    addRow(QStringLiteral("CFancyButton"), {fancy});

    auto* guarded = new CToolButton(page);
    guarded->setText(QStringLiteral("1 click / s"));
    // The interval takes effect only while enabled; here a second click within 1000 ms is subject
    // to it.
    guarded->SetClickIntervalEnable(true);
    guarded->SetClickInterval(1000);
    auto* status = new CIconStatusButton(page);
    status->SetHoverIcon(Dot(QColor(80, 150, 255)));
    status->SetSelectedIcon(Dot(QColor(20, 60, 160)));
    status->SetNormalIcon(Dot(Qt::gray));
    auto* delayEnter = new CDelayMouseEnterToolButton(page);
    delayEnter->setText(QStringLiteral("Rest here"));
    addRow(QStringLiteral("CToolButton family"), {guarded, status, delayEnter});

    // No row uses more than three widgets, so column 4 is empty; stretching it, and the row after
    // the last, takes up the spare space and keeps the samples at natural size in the top left.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row, 1);
    return page;
}

// A namespace-scope object, so it registers the page factory during static initialisation, before
// any gallery code runs.
const GalleryPageRegistrar registrar("Buttons", 20, &MakeButtonsPage);

}  // namespace
