#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>
#include <QScopedPointer>

namespace Pellix {

// Compact pager: Previous and Next arrows, nine page segments with "..." gaps
// for long ranges, and a go-to field. SignalShowPage reports a page chosen
// through the segments; SignalForceChangePage a page forced by the owner or
// typed into the go-to field. GUI thread only.
class PELLIX_EXPORT CPagerCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CPagerCtrl(QWidget* parent = nullptr);
    ~CPagerCtrl() override;

    // The caller shows a page next; the segment texts stay until then.
    void SetPageCount(unsigned int count);
    // 0 or a page above the count changes nothing.
    void ShowSelectedPage(unsigned int page, bool force);
    // Lays the nine segments out around the current page.
    void ChangePager();

Q_SIGNALS:
    void SignalShowPage(unsigned int uiPageNO);
    void SignalForceChangePage(int);

private Q_SLOTS:
    void OnBtnPreviousClicked();
    void OnBtnNextClicked();
    void OnBtnGotoPageClicked();
    void OnPageClicked();

private:
    struct Ui;
    void UpdateArrows();

    QScopedPointer<Ui> ui;
    unsigned int m_uiCurrentPage = 0;
    unsigned int m_uiPageCount = 0;
};

}  // namespace Pellix
