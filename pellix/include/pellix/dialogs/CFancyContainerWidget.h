#pragma once

#include "pellix/PellixExport.h"

#include <QScopedPointer>
#include <QWidget>

namespace Pellix {

class CAutoShader;

// Frameless, always-on-top tool window with a thin title strip holding a
// close button above a content area; it can carry a fading shader.
class PELLIX_EXPORT CFancyContainerWidget : public QWidget {
    Q_OBJECT
public:
    explicit CFancyContainerWidget(QWidget* parent = nullptr, CAutoShader* shader = nullptr);
    ~CFancyContainerWidget() override;

    virtual void SetAutoShader(CAutoShader* shader);
    CAutoShader* GetAutoShader() const { return m_pShader; }
    void SetCloseBtnVisible(bool visible);
    void SetContentWidget(QWidget* widget);
    // Note the order: top first, then left.
    void SetContentMargin(int top, int left, int right, int bottom);
    QWidget* GetUiWidget() const;

public Q_SLOTS:
    void OnCloseBtnClicked();

protected:
    void ResetLayout();

private:
    struct Ui;
    QScopedPointer<Ui> m_pUi;
    CAutoShader* m_pShader = nullptr;
    QWidget* m_pContentWidget = nullptr;
    int m_iLeft = 0;
    int m_iRight = 0;
    int m_iTop = 0;
    int m_iBottom = 0;
};

}  // namespace Pellix
