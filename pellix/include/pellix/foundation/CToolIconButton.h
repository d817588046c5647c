/*
 * Declares a push button that stores six icons, one for each pairing of checked or unchecked with
 * normal, hover or disabled. Each icon is exposed as a Q_PROPERTY so that style sheets can set it.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CPushButton.h"

#include <QIcon>

namespace Pellix {

// Push button with six icons chosen by enabled, checked and hover state.
class PELLIX_EXPORT CToolIconButton : public CPushButton {
    Q_OBJECT
    Q_PROPERTY(QIcon m_normalIcon READ NormalIcon WRITE SetNormalIcon)
    Q_PROPERTY(QIcon m_hoverIcon READ HoverIcon WRITE SetHoverIcon)
    Q_PROPERTY(QIcon m_disabledIcon READ DisabledIcon WRITE SetDisabledIcon)
    Q_PROPERTY(QIcon m_checkedNormalIcon READ CheckedNormalIcon WRITE SetCheckedNormalIcon)
    Q_PROPERTY(QIcon m_checkedHoverIcon READ CheckedHoverIcon WRITE SetCheckedHoverIcon)
    Q_PROPERTY(QIcon m_checkedDisabledIcon READ CheckedDisabledIcon WRITE SetCheckedDisabledIcon)
public:
    explicit CToolIconButton(QWidget* parent = nullptr);
    ~CToolIconButton() override;

    void SetNormalIcon(const QIcon& icon);
    void SetHoverIcon(const QIcon& icon);
    void SetDisabledIcon(const QIcon& icon);
    void SetCheckedNormalIcon(const QIcon& icon);
    void SetCheckedHoverIcon(const QIcon& icon);
    void SetCheckedDisabledIcon(const QIcon& icon);
    // The getters return the stored icons by value; QIcon is implicitly shared, so this copies a
    // handle rather than pixel data.
    QIcon NormalIcon() const { return m_normalIcon; }
    QIcon HoverIcon() const { return m_hoverIcon; }
    QIcon DisabledIcon() const { return m_disabledIcon; }
    QIcon CheckedNormalIcon() const { return m_checkedNormalIcon; }
    QIcon CheckedHoverIcon() const { return m_checkedHoverIcon; }
    QIcon CheckedDisabledIcon() const { return m_checkedDisabledIcon; }

protected:
    bool event(QEvent* event) override;

private:
    // Each icon stays null until its setter or a style sheet assigns it; the property names equal
    // these member names, so a sheet writes qproperty-m_hoverIcon and so on.
    QIcon m_hoverIcon;
    QIcon m_normalIcon;
    QIcon m_disabledIcon;
    QIcon m_checkedNormalIcon;
    QIcon m_checkedHoverIcon;
    QIcon m_checkedDisabledIcon;
};

}  // namespace Pellix
