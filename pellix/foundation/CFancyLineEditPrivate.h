#pragma once

#include <QObject>

class QMenu;

namespace Pellix {

class CFancyLineEdit;
class CIconButton;

// Side buttons and menus of a CFancyLineEdit (a QObject child of the edit).
class CFancyLineEditPrivate : public QObject {
    Q_OBJECT
public:
    explicit CFancyLineEditPrivate(CFancyLineEdit* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    CFancyLineEdit* m_pLineEdit;
    QMenu* m_pMenu[2] = {nullptr, nullptr};
    bool m_bMenuTabFocusTrigger[2] = {false, false};
    CIconButton* m_pIconButton[2] = {nullptr, nullptr};
    bool m_bIconEnabled[2] = {false, false};
};

}  // namespace Pellix
