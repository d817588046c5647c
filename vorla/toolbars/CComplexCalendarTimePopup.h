// The playback date-and-time pop-up: the library's calendar-time widget
// restyled as a frameless Qt::Popup with rounded corners and a drop shadow.
// Confirming (the button, Return or Enter in any of its editors) hides it and
// reports the chosen moment with ConfirmBtnClicked; a press outside hides it
// without a report. Owned by its Qt parent; GUI thread only.
#pragma once

#include "brantel/CCalendarTimeWidget.h"

#include <QDateTime>

namespace Brantel {
class CPrimaryButton;
class CShadowWidget;
class CTimeEdit;
} // namespace Brantel

class CComplexCalendarTimePopup : public Brantel::CCalendarTimeWidget {
    Q_OBJECT
public:
    // Radius of the rounded window mask, px.
    static constexpr int kCornerRadius = 2;

    explicit CComplexCalendarTimePopup(QWidget *parent = nullptr);
    ~CComplexCalendarTimePopup() override;

    // The time editor selects its hour and takes the keyboard focus.
    void FocusHourSection();
    Brantel::CShadowWidget *ShadowWidget() const { return m_pShadowWidget; }
    bool IsInnerPopupShown() const { return m_bPopUp; }

signals:
    void ConfirmBtnClicked(QDateTime dt);

public slots:
    void OnClickedConfirmBtn();
    void IsPopUp(bool popUp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void StyleChildren();

    bool m_bPopUp = false;
    Brantel::CPrimaryButton *m_pConfirmBtn = nullptr;
    Brantel::CTimeEdit *m_pTimeEdit = nullptr;
    Brantel::CShadowWidget *m_pShadowWidget = nullptr;
};
