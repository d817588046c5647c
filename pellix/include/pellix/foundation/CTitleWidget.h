#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFancyTitle.h"

class QLabel;
class QLayout;

namespace Pellix {

class CHBoxLayout;
class CTitleLabel;

// Title bar of the base dialogs: optional icon, a title centred on the whole
// bar, and room for more widgets such as the dialog buttons.
class PELLIX_EXPORT CTitleWidget : public CFancyTitle {
    Q_OBJECT
public:
    explicit CTitleWidget(QWidget* parent = nullptr);
    ~CTitleWidget() override;

    void SetTitle(const QString& title);
    QString GetTitle();
    void SetTitlePixmap(const QPixmap& pixmap);
    void SetTitlePixmapAlignment(Qt::Alignment alignment);
    void SetTitleIcon(const QPixmap& icon);
    void AddWidget(QWidget* widget);
    void AddLayout(QLayout* layout);
    void SetLayoutContentsMargins(int left, int top, int right, int bottom);
    void SetLayoutSpacing(int spacing);

private:
    QLabel* m_pIconLabel = nullptr;
    CTitleLabel* m_pTitleLabel = nullptr;
    CHBoxLayout* m_pLayout = nullptr;
};

}  // namespace Pellix
