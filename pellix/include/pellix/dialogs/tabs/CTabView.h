/*
 * Declares the view half of the graphics tab bar: CTabView keeps a non-owning pointer to its
 * CTabScene and its own copy of every picture and colour. Each Q_PROPERTY getter returns that copy
 * rather than asking the scene. Values reach the scene only through the view's setters, and a
 * value set on the scene directly is not seen by the view's getters.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QColor>
#include <QGraphicsView>
#include <QPixmap>

namespace Pellix {

class CTabScene;

// Shows a CTabScene: hands it its size on every resize and carries the bar's
// pictures and text colours as properties, so a style sheet can set them
// (qproperty-m_pmSel and so on); each is passed on to the scene, which hands
// it to the tabs at its next layout. Does not own the scene. GUI thread only.
class PELLIX_EXPORT CTabView : public QGraphicsView {
    Q_OBJECT
    Q_PROPERTY(QPixmap m_pmBackground READ GetBkgroundPixmap WRITE SetBkgroundPixmap)
    Q_PROPERTY(QPixmap m_pmArrow READ GetArrowPixmap WRITE SetArrowPixmap)
    Q_PROPERTY(QPixmap m_pmSelArrowItem READ GetArrowItemSelPixmap WRITE SetArrowItemSelPixmap)
    Q_PROPERTY(QPixmap m_pmHoverArrowItem READ GetArrowItemHoverPixmap WRITE SetArrowItemHoverPixmap)
    Q_PROPERTY(QPixmap m_pmUnSelArrowItem READ GetArrowItemUnselPixmap WRITE SetArrowItemUnselPixmap)
    Q_PROPERTY(QPixmap m_pmSel READ GetSelPixmap WRITE SetSelPixmap)
    Q_PROPERTY(QPixmap m_pmUnSel READ GetUnSelPixmap WRITE SetUnSelPixmap)
    Q_PROPERTY(QPixmap m_pmClose READ GetClosePixmap WRITE SetClosePixmap)
    Q_PROPERTY(QPixmap m_pmCloseHover READ GetCloseHoverPixmap WRITE SetCloseHoverPixmap)
    Q_PROPERTY(QPixmap m_pmTabLine READ GetTabLinePixmap WRITE SetTabLinePixmap)
    Q_PROPERTY(QColor m_colorTabText READ GetTabTextColor WRITE SetTabTextColor)
    Q_PROPERTY(QColor m_colorSelTabText READ GetTabSelTextColor WRITE SetTabSelTextColor)
public:
    // The scene must outlive the view, since the view only points to it and uses it on every
    // resize.
    CTabView(CTabScene* scene, QWidget* parent = nullptr);

    QPixmap GetBkgroundPixmap() const { return m_pmBackground; }
    void SetBkgroundPixmap(const QPixmap& pm);
    QPixmap GetArrowPixmap() const { return m_pmArrow; }
    void SetArrowPixmap(const QPixmap& pm);
    // Style sheets name the three arrow-item pictures by these property names
    // (qproperty-m_pmSelArrowItem, m_pmHoverArrowItem, m_pmUnSelArrowItem), which differ from the
    // scene's member names.
    QPixmap GetArrowItemSelPixmap() const { return m_pmSelArrowItem; }
    void SetArrowItemSelPixmap(const QPixmap& pm);
    QPixmap GetArrowItemHoverPixmap() const { return m_pmHoverArrowItem; }
    void SetArrowItemHoverPixmap(const QPixmap& pm);
    QPixmap GetArrowItemUnselPixmap() const { return m_pmUnSelArrowItem; }
    void SetArrowItemUnselPixmap(const QPixmap& pm);
    QPixmap GetSelPixmap() const { return m_pmSel; }
    void SetSelPixmap(const QPixmap& pm);
    QPixmap GetUnSelPixmap() const { return m_pmUnSel; }
    void SetUnSelPixmap(const QPixmap& pm);
    QPixmap GetClosePixmap() const { return m_pmClose; }
    void SetClosePixmap(const QPixmap& pm);
    QPixmap GetCloseHoverPixmap() const { return m_pmCloseHover; }
    void SetCloseHoverPixmap(const QPixmap& pm);
    QPixmap GetTabLinePixmap() const { return m_pmTabLine; }
    void SetTabLinePixmap(const QPixmap& pm);
    QColor GetTabTextColor() const { return m_colorTabText; }
    void SetTabTextColor(const QColor& color);
    QColor GetTabSelTextColor() const { return m_colorSelTabText; }
    void SetTabSelTextColor(const QColor& color);

protected:
    // Each resize passes the new size on to the scene, which decides from it how many tabs fit
    // before the overflow arrow is shown.
    void resizeEvent(QResizeEvent* event) override;

private:
    CTabScene* m_pScene;
    // Default-constructed, so every pixmap getter returns a null QPixmap until its setter or a
    // style sheet has run.
    QPixmap m_pmBackground;
    QPixmap m_pmArrow;
    QPixmap m_pmSelArrowItem;
    QPixmap m_pmHoverArrowItem;
    QPixmap m_pmUnSelArrowItem;
    QPixmap m_pmSel;
    QPixmap m_pmUnSel;
    QPixmap m_pmClose;
    QPixmap m_pmCloseHover;
    QPixmap m_pmTabLine;
    // Invalid QColor until set, like the selected-text colour below.
    QColor m_colorTabText;
    QColor m_colorSelTabText;
};

}  // namespace Pellix
