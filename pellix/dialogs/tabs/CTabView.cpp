/*
 * Shows a CTabScene in a view that takes drops, tracks the mouse without a pressed button and
 * never shows scroll bars. Each pixmap or colour setter keeps its value and passes it on to the
 * scene, so the scene's look can be set on the view. Resizing keeps the scene rect tied to the
 * view's size.
 */
#include "pellix/dialogs/tabs/CTabView.h"

#include "pellix/dialogs/tabs/CTabScene.h"

#include <QResizeEvent>

namespace Pellix {

CTabView::CTabView(CTabScene* scene, QWidget* parent) : QGraphicsView(scene, parent), m_pScene(scene)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CTabView::SetBkgroundPixmap(const QPixmap& pm)
{
    m_pmBackground = pm;
    // Scaled once, to the size the view has now.
    if (!pm.isNull() && !size().isEmpty()) {
        setBackgroundBrush(pm.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

// The member keeps the value even while no scene is attached.
#define PELLIX_TABVIEW_PASS_ON(Setter, Type, member)                                                                   \
    void CTabView::Setter(const Type& value)                                                                           \
    {                                                                                                                  \
        member = value;                                                                                                \
        if (m_pScene != nullptr) {                                                                                     \
            m_pScene->Setter(value);                                                                                   \
        }                                                                                                              \
    }

PELLIX_TABVIEW_PASS_ON(SetArrowPixmap, QPixmap, m_pmArrow)
PELLIX_TABVIEW_PASS_ON(SetArrowItemSelPixmap, QPixmap, m_pmSelArrowItem)
PELLIX_TABVIEW_PASS_ON(SetArrowItemHoverPixmap, QPixmap, m_pmHoverArrowItem)
PELLIX_TABVIEW_PASS_ON(SetArrowItemUnselPixmap, QPixmap, m_pmUnSelArrowItem)
PELLIX_TABVIEW_PASS_ON(SetSelPixmap, QPixmap, m_pmSel)
PELLIX_TABVIEW_PASS_ON(SetUnSelPixmap, QPixmap, m_pmUnSel)
PELLIX_TABVIEW_PASS_ON(SetClosePixmap, QPixmap, m_pmClose)
PELLIX_TABVIEW_PASS_ON(SetCloseHoverPixmap, QPixmap, m_pmCloseHover)
PELLIX_TABVIEW_PASS_ON(SetTabLinePixmap, QPixmap, m_pmTabLine)
PELLIX_TABVIEW_PASS_ON(SetTabTextColor, QColor, m_colorTabText)
PELLIX_TABVIEW_PASS_ON(SetTabSelTextColor, QColor, m_colorSelTabText)

#undef PELLIX_TABVIEW_PASS_ON

void CTabView::resizeEvent(QResizeEvent* event)
{
    if (m_pScene != nullptr) {
        // Three pixels narrower and two shorter than the view: a 500 by 40 view gives a 497 by 38
        // rect.
        m_pScene->setSceneRect(0, 0, width() - 3, height() - 2);
    }
    QGraphicsView::resizeEvent(event);
}

}  // namespace Pellix
