// Gallery page: base widgets, title bar, layouts and input checks.
#include "GalleryPage.h"

#include "pellix/foundation/CFrame.h"
#include "pellix/foundation/CFullScreenWidget.h"
#include "pellix/foundation/CWidget.h"
#include "pellix/foundation/CHBoxLayout.h"
#include "pellix/foundation/CTitleWidget.h"
#include "pellix/foundation/InputCheck.h"
#include "pellix/foundation/Utility.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a borderless 28x28 title-bar button with a 24x24 icon from a resource path. The object
// name "titleButton" is what the page's style sheet matches for the transparent background and
// hover colour. Path and tip are read as Latin-1 bytes.
QPushButton* TitleButton(QWidget* bar, const char* picture, const char* tip)
{
    auto* button = new QPushButton(bar);
    button->setObjectName(QStringLiteral("titleButton"));
    button->setIcon(QIcon(QString::fromLatin1(picture)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(QString::fromLatin1(tip));
    button->setFixedSize(28, 28);
    return button;
}

// Builds the Foundation page top to bottom: a static mock-up of a frameless window, a row that
// opens a real frameless window and toggles full screen, a CHBoxLayout insertion, and a form that
// reruns the input checks on each edit.
QWidget* MakeFoundationPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    // Qt style sheets write the "::" of a namespaced class as "--", hence "Pellix--CTitleWidget".
    // The 34 px min and max height pins the title bar, and "#pTitleLabel" matches a widget by that
    // object name.
    page->setStyleSheet(QStringLiteral("Pellix--CTitleWidget { background: #EEF1F5; border-bottom: 1px solid #C5CCD6;"
                                       " min-height: 34px; max-height: 34px; }"
                                       "#pTitleLabel { color: #2B323A; font: 14px 'Microsoft YaHei'; }"
                                       "Pellix--CFrame#demoWindow { border: 1px solid #C5CCD6; background: #FFFFFF; }"
                                       "QPushButton#titleButton { border: none; background: transparent; }"
                                       "QPushButton#titleButton:hover { background: #C5CCD6; }"));
    auto* column = new QVBoxLayout(page);

    // A frameless window mock-up: title bar with icon, centred title and buttons.
    auto* window = new Pellix::CFrame(page);
    // This object name ties the frame to the "Pellix--CFrame#demoWindow" rule, which gives it its
    // border and white background.
    window->setObjectName(QStringLiteral("demoWindow"));
    window->setMinimumHeight(150);
    auto* windowLayout = new QVBoxLayout(window);
    // Zero margins let the title bar run to the frame's edges.
    windowLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new Pellix::CTitleWidget(window);
    // The window icon and the buttons are the toolkit's own pictures, as a
    // base dialog's title bar shows them.
    title->SetTitleIcon(QIcon(QStringLiteral(":/Tarvix/eMap/Images/eMap/CameraDraw.png")).pixmap(16, 16));
    title->SetTitle(QStringLiteral("Centred title of a CTitleWidget"));
    title->SetTitlePixmapAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title->SetLayoutContentsMargins(8, 0, 4, 0);
    const struct {
        const char* picture;
        const char* tip;
    } buttons[] = {{":/Public/Icon/min_nor.svg", "Minimize"},
                   {":/Public/Icon/max_nor.svg", "Maximize"},
                   {":/Public/Icon/close_nor.svg", "Close"}};
    // Buttons go in array order, so the row reads minimise, maximise, close.
    for (const auto& b : buttons) {
        title->AddWidget(TitleButton(title, b.picture, b.tip));
    }
    windowLayout->addWidget(title);
    // Stretch 1 gives the label all the height the title bar leaves.
    windowLayout->addWidget(new QLabel(QStringLiteral("  Client area of a frameless window"), window), 1);
    column->addWidget(window);

    // Real frameless windows: border resizing, title drag and double click.
    auto* windows = new QWidget(page);
    auto* windowsRow = new QHBoxLayout(windows);
    windowsRow->setContentsMargins(0, 0, 0, 0);
    auto* openFrameless = new QPushButton(QStringLiteral("Open a frameless CWidget window"), windows);
    // The lambda captures page only to copy its style sheet; page is also the connection's
    // context, so the lambda never runs once the page is gone.
    QObject::connect(openFrameless, &QPushButton::clicked, page, [page] {
        // With no parent this is a top-level window owned by nothing, so WA_DeleteOnClose is what
        // frees it when closed.
        auto* frameless = new Pellix::CWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        frameless->setAttribute(Qt::WA_DeleteOnClose);
        // The page's rules are copied and one background rule is appended, so the new window's
        // title bar looks like the mock-up's.
        frameless->setStyleSheet(page->styleSheet() + QStringLiteral("Pellix--CWidget { background: #f4f6f8; }"));
        auto* layout = new QVBoxLayout(frameless);
        layout->setContentsMargins(1, 1, 1, 1);
        auto* bar = new Pellix::CTitleWidget(frameless);
        bar->SetTitle(QStringLiteral("Drag me, double-click me, resize at the border"));
        bar->SetTitlePixmapAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        bar->SetOpenDoubleClickEnable(true);
        auto* close = TitleButton(bar, ":/Public/Icon/close_nor.svg", "Close");
        // QWidget::close on a window with WA_DeleteOnClose also deletes it.
        QObject::connect(close, &QPushButton::clicked, frameless, &QWidget::close);
        bar->AddWidget(close);
        layout->addWidget(bar);
        layout->addStretch();
        frameless->resize(420, 260);
        Pellix::MoveToScreenCenter(frameless);
        frameless->show();
    });
    auto* full = new Pellix::CFullScreenWidget(windows);
    auto* fullLayout = new QHBoxLayout(full);
    auto* toggle = new QPushButton(QStringLiteral("CFullScreenWidget: toggle full screen (Esc leaves)"), full);
    // The toggle lives inside the CFullScreenWidget it drives, and each click calls OnChangeScreen
    // on that widget.
    QObject::connect(toggle, &QPushButton::clicked, full, &Pellix::CFullScreenWidget::OnChangeScreen);
    fullLayout->addWidget(toggle);
    windowsRow->addWidget(openFrameless);
    // Stretch 1 gives the full-screen widget the row width the open button leaves.
    windowsRow->addWidget(full, 1);
    column->addWidget(windows);

    // CHBoxLayout with an insertion before an existing widget.
    auto* row = new QWidget(page);
    auto* box = new Pellix::CHBoxLayout(row);
    auto* first = new QPushButton(QStringLiteral("first"), row);
    auto* last = new QPushButton(QStringLiteral("last"), row);
    box->AddWidget(first);
    box->AddWidget(last);
    // The new button goes before "last", so the row reads first, inserted, last; 0 is its stretch
    // and the empty Alignment keeps the default placement.
    box->InsertWidget(last, new QPushButton(QStringLiteral("inserted before last"), row), 0, Qt::Alignment());
    column->addWidget(row);

    // Input checks as you type.
    auto* form = new QFormLayout;
    auto* edit = new QLineEdit(QStringLiteral("ff02::1"), page);
    auto* verdict = new QLabel(page);
    // Recomputes all five checks from the current text and rewrites the verdict label in one go.
    auto refresh = [edit, verdict] {
        const QString t = edit->text();
        verdict->setText(QStringLiteral("IPv4 %1 | IPv6 %2 | multicast %3 | mask %4 | file name %5")
                             .arg(Pellix::ParseIp4(t))
                             .arg(Pellix::ParseIpv6(t))
                             .arg(Pellix::IsMulticast(t))
                             .arg(Pellix::IsNetMask(t))
                             .arg(Pellix::IsInputValid(t)));
    };
    QObject::connect(edit, &QLineEdit::textChanged, page, refresh);
    // One direct call fills the label for the preset "ff02::1"; textChanged fires only on later
    // edits.
    refresh();
    form->addRow(QStringLiteral("Address:"), edit);
    form->addRow(QStringLiteral("Checks:"), verdict);
    // Two sample sizes: 1536 bytes with 2 and 5ULL << 30 = 5,368,709,120 bytes with 1. The ULL
    // suffix keeps the shift in 64 bits, which a plain int could not hold.
    form->addRow(QStringLiteral("Sizes:"), new QLabel(Pellix::GetFileSize(1536, QString(), 2) + QStringLiteral(", ") +
                                                          Pellix::GetFileSize(5ULL << 30, QString(), 1),
                                                      page));
    column->addLayout(form);
    column->addStretch();
    return page;
}

// Registers the builder under "Foundation" with the number 10.
const GalleryPageRegistrar registrar("Foundation", 10, &MakeFoundationPage);

}  // namespace
