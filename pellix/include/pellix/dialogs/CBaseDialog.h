#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CDialog.h"
#include "pellix/foundation/CWidgetSizeFactory.h"

#include <QScopedPointer>

class QHBoxLayout;

namespace Pellix {

class CPushButton;

// Frameless dialog with the toolkit's title bar (title, extra title widgets,
// minimise, maximise/restore and close buttons, hidden until asked for) above
// a content area.
class PELLIX_EXPORT CBaseDialog : public CDialog, public CWidgetSizeFactory {
    Q_OBJECT
public:
    explicit CBaseDialog(QWidget* parent);
    ~CBaseDialog() override;

    void SetTitle(const QString& title);
    QString GetTitle();
    void HideTitle();
    void SetContentWnd(QWidget* widget);
    QWidget* GetSetUpUiWidget() const;
    void AddTitleWidget(QWidget* widget);
    void SetTitleDoubleClickEnable(bool enable);
    CPushButton* GetCloseBtn() const;
    CPushButton* GetSizeBtn() const;
    void SetCloseBtnVisible(bool visible);
    void SetSizeBtnVisible(bool visible);
    void SetMinBtnVisible(bool visible);
    void Maximize();
    bool IsMaximize();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void OnUpdateSizeBtnState();

private:
    struct Ui;
    QScopedPointer<Ui> m_pUi;
    QHBoxLayout* m_pTitleWidgetLayout = nullptr;
};

}  // namespace Pellix
