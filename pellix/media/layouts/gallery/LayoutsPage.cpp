// Gallery page: the split-screen layout manager over numbered tiles, its
// split-type selector and the layout editor on a copy of a fixture layout file.
#include "GalleryPage.h"

#include "pellix/foundation/CFrame.h"
#include "pellix/media/layouts/CConfigurableLayoutWidget.h"
#include "pellix/media/layouts/CSelectCutNum.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

// Number of tiles handed to the manager, also the selectors' window limit.
const int kTiles = 16;

// Tiles: click selects, Shift+click swaps with the selection, double-click
// maximises or restores, arrow keys move the selection to a neighbour.
class TileController : public QObject {
public:
    TileController(CWidgetLayoutMgr* manager, QWidget* container, QList<QWidget*> tiles)
        : QObject(container), m_manager(manager), m_tiles(tiles)
    {
        // The controller is parented to the container, so it lives as long as the tiles; the
        // container delivers key presses and each tile its mouse events.
        container->installEventFilter(this);
        for (QWidget* tile : tiles) {
            tile->installEventFilter(this);
        }
        // The first tile starts selected, so m_selected has a value before any Shift+click.
        Select(tiles.first());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* tile = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress && m_tiles.contains(tile)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Shift+click swaps the positions of the selected and the clicked tile; the clicked
            // tile becomes the selection either way.
            if (mouse->modifiers() & Qt::ShiftModifier) {
                m_manager->SwitchDisplay(m_selected, tile);
            }
            Select(tile);
            // Focus goes to the container, since key presses are handled only there.
            tile->parentWidget()->setFocus();
        } else if (event->type() == QEvent::MouseButtonDblClick && m_tiles.contains(tile)) {
            // Maximized is true only for a visible tile in the maximised view, so a second
            // double-click restores the grid.
            if (m_manager->Maximized(tile)) {
                m_manager->ShowNormal();
            } else {
                m_manager->ShowMaximized(tile);
            }
        } else if (event->type() == QEvent::KeyPress && !m_tiles.contains(tile)) {
            // Arrow keys return true so the container does not also receive them; other keys pass
            // on.
            return Move(static_cast<QKeyEvent*>(event)->key());
        }
        return false;
    }

private:
    bool Move(int key)
    {
        const QMap<int, CWidgetLayoutMgr::Direction> directions{{Qt::Key_Left, CWidgetLayoutMgr::Left},
                                                                {Qt::Key_Right, CWidgetLayoutMgr::Right},
                                                                {Qt::Key_Up, CWidgetLayoutMgr::Up},
                                                                {Qt::Key_Down, CWidgetLayoutMgr::Down}};
        if (!directions.contains(key)) {
            return false;
        }
        // GetWidget returns null when the selection has no cell in the current layout, and the
        // selection then stays where it is.
        QWidget* next = m_manager->GetWidget(m_selected, directions.value(key));
        if (next != nullptr) {
            Select(next);
        }
        return true;
    }

    void Select(QWidget* tile)
    {
        for (QWidget* other : qAsConst(m_tiles)) {
            other->setProperty("selected", other == tile);
            // Setting the same style sheet again makes Qt re-evaluate the [selected="true"]
            // selector after the property change.
            other->setStyleSheet(other->styleSheet());
        }
        m_selected = tile;
    }

    CWidgetLayoutMgr* m_manager;
    QList<QWidget*> m_tiles;
    QWidget* m_selected = nullptr;
};

QList<QWidget*> MakeTiles(QWidget* container)
{
    QList<QWidget*> tiles;
    // Labels numbered 1 to 16 with hues spread around the wheel from 200: tile 1 has hue 200 and
    // tile 9 hue (180 + 200) % 360 = 20.
    for (int i = 0; i < kTiles; ++i) {
        auto* tile = new QLabel(QString::number(i + 1), container);
        tile->setAlignment(Qt::AlignCenter);
        const QColor colour = QColor::fromHsv((i * 360 / kTiles + 200) % 360, 90, 215);
        tile->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #2B323A; font: bold 16px; "
                                           "border: 1px solid white; }"
                                           "QLabel[selected=\"true\"] { border: 3px solid #2F80ED; }")
                                .arg(colour.name()));
        tiles.append(tile);
    }
    return tiles;
}

QWidget* MakeManagerBox(QWidget* parent, const QString& file)
{
    auto* box = new QGroupBox(QStringLiteral("CWidgetLayoutMgr and CSelectCutNum"), parent);
    auto* layout = new QGridLayout(box);
    auto* container = new QWidget(box);
    container->setFocusPolicy(Qt::StrongFocus);
    container->setMinimumSize(330, 230);
    auto* manager = new CWidgetLayoutMgr(box);
    const QList<QWidget*> tiles = MakeTiles(container);
    // Starts on split type 3, which the editor box loads too.
    manager->Init(file, container, tiles, struSplitTypeData::SplitType(3));
    new TileController(manager, container, tiles);

    auto* status = new QLabel(box);
    auto showType = [status](int type) { status->setText(QStringLiteral("Split type %1").arg(type)); };
    QObject::connect(manager, &CWidgetLayoutMgr::SignalWidgetLayoutChanged, status, showType);
    // Called once by hand because Init emitted its change before this connection existed.
    showType(manager->GetSplitType());

    // The selector as the pop-up it is, and the same panel shown in place.
    auto* popup = new CSelectCutNum(manager, nullptr, box);
    popup->SetMaxWndNum(kTiles);
    popup->UpdateBtnText();
    auto* open = new QPushButton(QStringLiteral("Split screen..."), box);
    QObject::connect(open, &QPushButton::clicked, popup, [popup, open] {
        // Places the pop-up just below the button, in global coordinates.
        popup->move(open->mapToGlobal(QPoint(0, open->height())));
        popup->show();
    });
    auto* hostFrame = new CFrame;
    auto* hostLayout = new QHBoxLayout(hostFrame);
    hostLayout->setContentsMargins(3, 6, 3, 3);
    hostLayout->addWidget(
        new QLabel(QStringLiteral("Host frame: tiles for %1 windows at most").arg(kTiles), hostFrame));
    auto* inPlace = new CSelectCutNum(manager, hostFrame, box);
    // Qt::Widget makes this selector an embedded child instead of a window of its own.
    inPlace->setWindowFlags(Qt::Widget);
    inPlace->SetMaxWndNum(kTiles);
    inPlace->UpdateBtnText();
    for (CSelectCutNum* selector : {popup, inPlace}) {
        // Both selectors pass a standard type without XML, so ReDisplay skips the rebuild when
        // that type is already shown.
        QObject::connect(selector, &CSelectCutNum::SignalClickedBtn, manager,
                         [manager](int type) { manager->ReDisplay(struSplitTypeData::SplitType(type), QString()); });
    }
    auto* help = new QLabel(QStringLiteral("Click selects, Shift+click swaps, double-click maximises or restores, "
                                           "arrow keys move the selection."),
                            box);
    help->setWordWrap(true);
    layout->addWidget(container, 0, 0, 1, 2);
    layout->addWidget(open, 1, 0);
    layout->addWidget(status, 1, 1);
    layout->addWidget(help, 2, 0, 1, 2);
    layout->addWidget(inPlace, 3, 0, 1, 2, Qt::AlignLeft);
    return box;
}

QWidget* MakeEditorBox(QWidget* parent, const QString& file)
{
    auto* box = new QGroupBox(QStringLiteral("CConfigurableLayoutWidget"), parent);
    auto* layout = new QGridLayout(box);
    auto* editor = new CConfigurableLayoutWidget(box);
    editor->setFixedSize(302, 242);
    editor->Init(file);
    auto* names = new QComboBox(box);
    QVector<LayoutConfigStruct> configs;
    editor->GetLayoutConfigs(configs);
    for (const LayoutConfigStruct& config : configs) {
        names->addItem(QStringLiteral("%1 (%2)").arg(config.name).arg(config.type), int(config.type));
    }
    auto* rows = new QSpinBox(box);
    auto* columns = new QSpinBox(box);
    for (QSpinBox* spin : {rows, columns}) {
        // Limited to the grid bound the readers enforce.
        spin->setRange(1, CWidgetLayoutMgr::MAX_WND_NUM);
    }
    auto* undo = new QPushButton(QStringLiteral("Undo merge"), box);
    auto* save = new QPushButton(QStringLiteral("Save"), box);
    auto* reload = new QPushButton(QStringLiteral("Reload"), box);
    auto* state = new QLabel(box);
    QObject::connect(editor, &CConfigurableLayoutWidget::SignalStateChanged, state, [state, save](bool unsaved) {
        state->setText(unsaved ? QStringLiteral("Unsaved merges") : QStringLiteral("Matches the file"));
        // Save is enabled only while there are unsaved merges.
        save->setEnabled(unsaved);
    });
    QObject::connect(editor, &CConfigurableLayoutWidget::SignalSelectIndex, box, [rows, columns](int row, int column) {
        // The editor reports zero-based indices and the spin boxes show them one-based; a changed
        // value also fires the resize connection below.
        rows->setValue(row + 1);
        columns->setValue(column + 1);
    });
    auto load = [editor, names] {
        // The combo's item data holds the split type as an int.
        editor->LoadLayoutElementConfig(struSplitTypeData::SplitType(names->currentData().toInt()));
    };
    QObject::connect(names, QOverload<int>::of(&QComboBox::currentIndexChanged), editor, load);
    QObject::connect(reload, &QPushButton::clicked, editor, load);
    QObject::connect(undo, &QPushButton::clicked, editor, &CConfigurableLayoutWidget::MoveBack);
    QObject::connect(save, &QPushButton::clicked, editor, &CConfigurableLayoutWidget::Save);
    auto resize = [editor, rows, columns] { editor->SetParam(rows->value(), columns->value()); };
    QObject::connect(rows, QOverload<int>::of(&QSpinBox::valueChanged), editor, resize);
    QObject::connect(columns, QOverload<int>::of(&QSpinBox::valueChanged), editor, resize);
    // Selects type 3 and then loads explicitly, because no index change is signalled when that
    // item is already current, as the first item added is.
    names->setCurrentIndex(names->findData(3));
    load();

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Rows"), box));
    tools->addWidget(rows);
    tools->addWidget(new QLabel(QStringLiteral("Columns"), box));
    tools->addWidget(columns);
    tools->addStretch();
    layout->addWidget(names, 0, 0, 1, 2);
    layout->addLayout(tools, 1, 0, 1, 2);
    layout->addWidget(editor, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(undo);
    buttons->addWidget(save);
    buttons->addWidget(reload);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->addWidget(state, 4, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Drag from one cell to another to merge."), box), 5, 0, 1, 2);
    return box;
}

QWidget* MakeLayoutsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    // The editor writes into its file: the page works on a copy.
    auto* folder = new QTemporaryDir;
    QObject::connect(page, &QObject::destroyed, [folder] { delete folder; });
    const QString file = folder->filePath(QStringLiteral("layouts.xml"));
    QFile::copy(QStringLiteral(PELLIX_LAYOUT_FIXTURES "/standard.xml"), file);
    // Owner read and write, so the editor can save even when the fixture it was copied from is
    // read-only.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Qt style sheets write the namespace separator of Pellix::CSelectCutNum as "--".
    page->setStyleSheet(
        QStringLiteral("Pellix--CSelectCutNum { background: white; border: 1px solid #C5CCD6; }"
                       "Pellix--CSelectCutNum Pellix--CToolButton { background: #FFFFFF; border: 1px solid #C5CCD6; "
                       "margin: 1px; }"
                       "Pellix--CSelectCutNum Pellix--CToolButton:hover { background: #2F80ED; color: white; }"));
    auto* layout = new QHBoxLayout(page);
    // Both boxes work on the same copy; stretch factors 3 and 2 give the manager box the wider
    // share.
    layout->addWidget(MakeManagerBox(page, file), 3);
    layout->addWidget(MakeEditorBox(page, file), 2);
    return page;
}

// Registers the page during static initialisation under its title.
const GalleryPageRegistrar registrar("Split-screen layouts", 90, &MakeLayoutsPage);

}  // namespace
