#pragma once

#include "pellix/PellixExport.h"

#include <QToolBox>

namespace Pellix {

// Qt's tool box that also announces every inserted item.
class PELLIX_EXPORT CToolBox : public QToolBox {
    Q_OBJECT
public:
    explicit CToolBox(QWidget* parent = nullptr);
    ~CToolBox() override;

Q_SIGNALS:
    void SingnalItemInserted(int iIndex);

protected:
    void itemInserted(int index) override;
};

}  // namespace Pellix
