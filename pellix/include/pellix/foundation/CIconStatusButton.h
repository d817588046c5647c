/*
 * A tool button that keeps one icon for each state, with a normal, hover, selected and disabled
 * set and a checked set. The event override is where the button sees state changes and picks the
 * icon to show. The four unchecked icons are Qt properties, so style sheets and designers can set
 * them.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CToolButton.h"

#include <QIcon>

namespace Pellix {

// Tool button that switches between hover, pressed (selected) and normal icons.
class PELLIX_EXPORT CIconStatusButton : public CToolButton {
    Q_OBJECT
    Q_PROPERTY(QIcon m_normalIcon READ NormalIcon WRITE SetNormalIcon)
    Q_PROPERTY(QIcon m_hoverIcon READ HoverIcon WRITE SetHoverIcon)
    Q_PROPERTY(QIcon m_selectedIcon READ SelectedIcon WRITE SetSelectedIcon)
    Q_PROPERTY(QIcon m_disabledIcon READ DisabledIcon WRITE SetDisabledIcon)
public:
    explicit CIconStatusButton(QWidget* parent = nullptr);
    ~CIconStatusButton() override;

    void SetNormalIcon(const QIcon& icon);
    void SetHoverIcon(const QIcon& icon);
    void SetSelectedIcon(const QIcon& icon);
    void SetDisabledIcon(const QIcon& icon);
    QIcon NormalIcon() const { return m_normalIcon; }
    QIcon HoverIcon() const { return m_hoverIcon; }
    QIcon SelectedIcon() const { return m_selectedIcon; }
    QIcon DisabledIcon() const { return m_disabledIcon; }
    // The three checked icons have getters but no setters here, so nothing outside the class can
    // set them.
    QIcon CheckedNormalIcon() const { return m_checkedNormalIcon; }
    QIcon CheckedHoverIcon() const { return m_checkedHoverIcon; }
    QIcon CheckedDisabledIcon() const { return m_checkedDisabledIcon; }

protected:
    bool event(QEvent* event) override;

private:
    // The Q_PROPERTY entries above use these member names as their property names.
    QIcon m_hoverIcon;
    QIcon m_normalIcon;
    QIcon m_selectedIcon;
    QIcon m_disabledIcon;
    QIcon m_checkedNormalIcon;
    QIcon m_checkedHoverIcon;
    QIcon m_checkedDisabledIcon;
};

}  // namespace Pellix
