#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFrame.h"
#include "pellix/media/layouts/struSplitTypeData.h"

#include <QList>
#include <QMap>
#include <QVector>

class QGridLayout;

namespace Pellix {

class CLabel;
class CToolButton;
class CWidgetLayoutMgr;

// Pop-up panel from which the user picks a split-screen layout: one small
// button per layout in a standard and a wide group, and an optional frame of
// the host below them. A click emits the button's split type; the panel
// stays open. It asks the layout manager (not owned) for window counts.
class PELLIX_EXPORT CSelectCutNum : public CFrame {
    Q_OBJECT
public:
    static const int m_iBtnWidth = 33;
    static const int m_iBtnHeight = 28;
    static const int m_iBtnIconWidth = 21;
    static const int m_iBtnIconHeight = 19;

    CSelectCutNum(CWidgetLayoutMgr* manager, CFrame* frame, QWidget* parent = nullptr);
    ~CSelectCutNum() override;

    // Hides every button whose layout has more windows than `most`.
    void SetMaxWndNum(int most);
    void GetSupportSplitType(QVector<struSplitTypeData::SplitType>& out);
    bool IsMouseIn();
    void UpdateBtnText();

Q_SIGNALS:
    void SignalClickedBtn(int iSplitType);

public Q_SLOTS:
    void OnBtnClicked();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CToolButton* AddButton(const char* name, int type);
    void LayoutBtn(CFrame* frame);
    void SetBtnIcon();
    void SetBtnText();

    CWidgetLayoutMgr* m_pLayoutMgr;
    CLabel* m_pStanderdLabel;
    CLabel* m_pWideLabel;
    QGridLayout* m_pGridLayout = nullptr;
    QMap<CToolButton*, struSplitTypeData::SplitType> m_mapBtnTypes;
    QList<CToolButton*> m_listBtns;
};

}  // namespace Pellix
