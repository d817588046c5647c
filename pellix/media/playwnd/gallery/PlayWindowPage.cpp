// Gallery page: play-window tool bars (drag the splitters to push buttons
// into the "More" panel) and the volume button.
#include "GalleryPage.h"

#include "pellix/media/playwnd/CPlayWndToolBar.h"
#include "pellix/media/playwnd/CVolumeButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

// Icons drawn by Glyph; Sound and Mute share the speaker body.
enum Shape { Play, Pause, Stop, Record, Snapshot, Zoom, Sound, Mute, Full, Back };

// Paints a 20 × 20 icon on a transparent pixmap with a light, round-capped 2-pixel pen. Shapes are
// filled in the same colour unless a case clears the brush.
QIcon Glyph(Shape shape)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0xEE, 0xF1, 0xF5);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(ink);
    switch (shape) {
    case Play:
        painter.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(16, 10), QPointF(6, 16)}));
        break;
    case Pause:
        painter.drawRect(5, 4, 3, 12);
        painter.drawRect(12, 4, 3, 12);
        break;
    case Stop:
        painter.drawRect(5, 5, 10, 10);
        break;
    case Record:
        // Record alone is a filled red circle with no outline.
        painter.setBrush(QColor(0xEB, 0x57, 0x57));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(4, 4, 12, 12);
        break;
    case Snapshot:
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(3, 6, 14, 10, 2, 2);
        painter.drawEllipse(QPointF(10, 11), 2.5, 2.5);
        break;
    case Zoom:
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(9, 9), 5, 5);
        painter.drawLine(13, 13, 17, 17);
        break;
    case Sound:
    case Mute: {
        QPainterPath speaker;
        speaker.addPolygon(QPolygonF({QPointF(3, 8), QPointF(7, 8), QPointF(11, 4), QPointF(11, 16), QPointF(7, 12),
                                      QPointF(3, 12), QPointF(3, 8)}));
        painter.drawPath(speaker);
        painter.setBrush(Qt::NoBrush);
        if (shape == Sound) {
            // Angles are in sixteenths of a degree: a 120° arc centred on 0°, drawn as waves on
            // the right of the speaker.
            painter.drawArc(QRectF(9, 6, 6, 8), -60 * 16, 120 * 16);
        } else {
            // Mute draws a cross instead of the arc.
            painter.drawLine(13, 7, 18, 13);
            painter.drawLine(18, 7, 13, 13);
        }
        break;
    }
    case Full:
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
        painter.drawPolyline(QPolygonF({QPointF(12, 17), QPointF(17, 17), QPointF(17, 12)}));
        break;
    case Back:
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(12, 4), QPointF(6, 10), QPointF(12, 16)}));
        break;
    }
    return QIcon(pixmap);
}

// Created without a parent; the bar's layout reparents the button when it places it. At a fixed
// width of 28, each button costs 29 pixels in GetTurningIndex.
QToolButton* Button(Shape shape, const QString& tip)
{
    auto* button = new QToolButton;
    button->setIcon(Glyph(shape));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(28, 24);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// Builds a bar with an optional four-button left group, six buttons plus a volume button in the
// centre, and a full-screen button on the right.
CPlayWndToolBar* MakeBar(QWidget* parent, bool withLeft)
{
    auto* bar = new CPlayWndToolBar(parent);
    QList<QWidget*> left;
    if (withLeft) {
        left = {Button(Back, "Back"), Button(Play, "Play"), Button(Pause, "Pause"), Button(Stop, "Stop")};
    }
    QList<QWidget*> center{Button(Record, "Record"), Button(Snapshot, "Snapshot"), Button(Zoom, "Digital zoom"),
                           Button(Sound, "Audio"),   Button(Stop, "Stop all"),     Button(Play, "Instant playback")};
    auto* volume = new CVolumeButton;
    volume->setIconSize(QSize(20, 20));
    volume->setFixedSize(28, 24);
    volume->setAutoRaise(true);
    volume->SetOpenSoundIcon(Glyph(Sound));
    volume->SetCloseSoundIcon(Glyph(Mute));
    center.append(volume);
    QList<QWidget*> right{Button(Full, "Full screen")};
    bar->AddWidgets(left, center, right);
    // When the flag already matches the bar's state, SetLeftGroupShown returns without a layout
    // pass, and the first width change lays the bar out instead.
    bar->SetLeftGroupShown(withLeft);
    return bar;
}

// Puts the bar in a horizontal splitter beside a label, so dragging the handle changes the bar's
// width; only the label takes extra space.
QWidget* InSplitter(QWidget* parent, QWidget* bar, int width)
{
    auto* splitter = new QSplitter(Qt::Horizontal, parent);
    bar->setParent(splitter);
    splitter->addWidget(bar);
    auto* rest = new QLabel(QStringLiteral("drag the handle"), splitter);
    rest->setAlignment(Qt::AlignCenter);
    splitter->addWidget(rest);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Initial split: width for the bar and the rest of 560 for the label. With collapsing off,
    // neither pane can vanish.
    splitter->setSizes({width, 560 - width});
    splitter->setChildrenCollapsible(false);
    return splitter;
}

QWidget* MakePlayWindowPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    // In Qt style sheets "--" stands for "::" in a class name, so these selectors match
    // Pellix::CPlayWndToolBar and the frames and buttons inside it.
    page->setStyleSheet(
        QStringLiteral("Pellix--CPlayWndToolBar, Pellix--CPlayWndToolBar QFrame { background: #2B323A; }"
                       "Pellix--CPlayWndToolBar QToolButton { color: #EEF1F5; border: none; border-radius: 3px; }"
                       "Pellix--CPlayWndToolBar QToolButton:hover { background: #5C6773; }"));
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("CPlayWndToolBar"), page);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new QLabel(QStringLiteral("Wide enough: every button in the row"), box));
    boxLayout->addWidget(InSplitter(box, MakeBar(box, false), 520));
    boxLayout->addWidget(new QLabel(QStringLiteral("Narrow: the overflow waits behind \"More\""), box));
    // At a bar width of 150 (132 available), four 29-pixel centre buttons fit (used 116) and the
    // fifth would reach 145. Then 116 + 24 + 1 > 132 sends the fourth back too, so Audio onward go
    // to the panel.
    boxLayout->addWidget(InSplitter(box, MakeBar(box, false), 150));
    boxLayout->addWidget(
        new QLabel(QStringLiteral("With the left group: its overflow takes the panel's lower row"), box));
    // At a bar width of 120 (102 available), the left group breaks at Stop, since 87 + 29 ≥ 102.
    // Because 87 + 24 > 102, Pause moves back too: Pause and Stop fill the lower row and all seven
    // centre widgets fill the upper one.
    boxLayout->addWidget(InSplitter(box, MakeBar(box, true), 120));
    layout->addWidget(box);

    auto* volumeBox = new QGroupBox(QStringLiteral("CVolumeButton"), page);
    auto* volumeLayout = new QVBoxLayout(volumeBox);
    auto* volume = new CVolumeButton(volumeBox);
    volume->setIconSize(QSize(20, 20));
    volume->setFixedSize(40, 30);
    volume->setStyleSheet(QStringLiteral("background: #2B323A; border-radius: 3px;"));
    volume->SetOpenSoundIcon(Glyph(Sound));
    volume->SetCloseSoundIcon(Glyph(Mute));
    // 40000 on the slider's 0–65535 scale. It is set before the status connection, so it first
    // appears through the show() call below.
    volume->SetVolumeValue(40000);
    auto* status = new QLabel(volumeBox);
    auto show = [status, volume] {
        status->setText(QStringLiteral("Sound %1, volume %2")
                            .arg(volume->IsSoundOpened() ? QStringLiteral("on") : QStringLiteral("off"))
                            .arg(volume->GetVolumeValue()));
    };
    // The host grants every request of the pop-up's sound button.
    QObject::connect(volume, &CVolumeButton::SignalSoundOpened, volume, [volume, show](bool wanted) {
        // Granting a request changes the pop-up's state, which sends SignalSoundOpened back
        // through the button into this lambda. The second OpenSound or CloseSound call finds the
        // state already set and returns, which ends the loop.
        if (wanted) {
            volume->OpenSound();
        } else {
            volume->CloseSound();
        }
        show();
    });
    QObject::connect(volume, &CVolumeButton::SignalVolumeValueChanged, status, show);
    show();
    volumeLayout->addWidget(new QLabel(QStringLiteral("Press to open the slider; its lower button asks to switch "
                                                      "sound on or off."),
                                       volumeBox));
    volumeLayout->addWidget(volume);
    volumeLayout->addWidget(status);
    layout->addWidget(volumeBox);
    layout->addStretch();
    return page;
}

// Registers the page with the gallery during static initialisation under the title "Play window".
const GalleryPageRegistrar registrar("Play window", 91, &MakePlayWindowPage);

}  // namespace
