#pragma once

// Helpers shared by the tab bar tests: tabs, events sent to the scene, its
// items and its view's viewport.

#include "../CArrowItem.h"
#include "../CTabBarBackgroundItem.h"
#include "../CTabItem.h"
#include "pellix/dialogs/tabs/CTabScene.h"
#include "pellix/dialogs/tabs/CTabView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace TabTest {

inline QPixmap Solid(const QColor& color, int side = 12)
{
    QPixmap pm(side, side);
    pm.fill(color);
    return pm;
}

inline QIcon SolidIcon(const QColor& color) { return QIcon(Solid(color, 24)); }

// Paints an item into an image the size of its bounding rectangle.
inline QImage PaintItem(QGraphicsItem* item)
{
    const QRectF rect = item->boundingRect();
    QImage image(qMax(1, int(rect.width())), qMax(1, int(rect.height())), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item->paint(&painter, nullptr, nullptr);
    return image;
}

// Sends a scene mouse event to the scene itself (it dispatches to items).
inline void SceneMouse(QGraphicsScene& scene, QEvent::Type type, const QPointF& scenePos,
                       const QPointF& lastScenePos = QPointF(), Qt::MouseButtons buttons = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setScreenPos(scenePos.toPoint());
    event.setLastScenePos(lastScenePos.isNull() ? scenePos : lastScenePos);
    event.setButtonDownScenePos(Qt::LeftButton, scenePos);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : buttons);
    QApplication::sendEvent(&scene, &event);
}

// Sends a scene mouse event straight to one item, at a point in its coordinates.
inline void ItemMouse(QGraphicsScene& scene, QGraphicsItem* item, QEvent::Type type, const QPointF& pos)
{
    QGraphicsSceneMouseEvent event(type);
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    scene.sendEvent(item, &event);
}

inline bool ItemDrag(QGraphicsScene& scene, QGraphicsItem* item, QEvent::Type type, const QPointF& pos,
                     const QMimeData* data)
{
    QGraphicsSceneDragDropEvent event(type);
    event.setPos(pos);
    event.setScenePos(item->mapToScene(pos));
    event.setMimeData(data);
    event.setPossibleActions(Qt::MoveAction | Qt::CopyAction);
    event.setProposedAction(Qt::CopyAction);
    event.ignore();
    scene.sendEvent(item, &event);
    return event.isAccepted();
}

// Drag data as a tab bar builds it.
inline std::unique_ptr<QMimeData> TabDragData(const QString& text, const QVariant& data, int index = 0)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setProperty("TabItemText", text);
    mime->setProperty("TabItemData", data);
    mime->setProperty("TabItemIndex", index);
    mime->setProperty("TabItemTips", QStringLiteral("tip of ") + text);
    mime->setImageData(QVariant::fromValue(SolidIcon(Qt::green)));
    return mime;
}

// Runs enter, move and drop on a view's viewport at one point; true when the
// drop was accepted.
inline bool DropOnView(QGraphicsView& view, const QPoint& pos, const QMimeData* data)
{
    QWidget* viewport = view.viewport();
    QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

inline QStringList Texts(const Pellix::CTabScene& scene)
{
    QStringList texts;
    for (int i = 0; i < scene.Count(); ++i) {
        texts << scene.TabText(i);
    }
    return texts;
}

// A scene shown in a view of the given size.
struct ShownBar {
    explicit ShownBar(int width, int height,
                      Pellix::CTabScene::LayoutDirect direct = Pellix::CTabScene::LayoutHorizontal)
    {
        scene.SetLayoutDirect(direct);
        view.resize(width, height);
        view.show();
        QApplication::processEvents();
    }
    Pellix::CTabScene scene;
    Pellix::CTabView view{&scene};
};

}  // namespace TabTest

#define EXPECT_TABS_SOUND(scene) EXPECT_EQ((scene).CheckInvariants().toStdString(), std::string())
