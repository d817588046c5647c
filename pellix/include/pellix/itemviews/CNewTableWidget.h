#pragma once

#include "pellix/PellixExport.h"

#include <QTableWidget>

namespace Pellix {

// QTableWidget whose row heights and column widths are given in 96-DPI pixels.
class PELLIX_EXPORT CNewTableWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit CNewTableWidget(QWidget* parent = nullptr);
    ~CNewTableWidget() override;

    void setRowHeight(int row, int height);
    void setColumnWidth(int column, int width);

    // Scales a 96-DPI length to the given logical DPI, truncating toward zero.
    static int ScaleToDpi(int length, int dpi);
};

}  // namespace Pellix
