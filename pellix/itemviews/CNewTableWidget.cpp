/*
 * A table widget that takes row heights and column widths at 96 DPI and scales them to the
 * screen's logical DPI.
 */
#include "pellix/itemviews/CNewTableWidget.h"

namespace Pellix {

CNewTableWidget::CNewTableWidget(QWidget* parent) : QTableWidget(parent) {}

CNewTableWidget::~CNewTableWidget() = default;

// Example: 20 at 144 DPI gives 20 × 144 / 96 = 30; any fraction is truncated.
int CNewTableWidget::ScaleToDpi(int length, int dpi) { return int(length * dpi / 96.0); }

void CNewTableWidget::setRowHeight(int row, int height)
{
    // A temporary widget supplies the logical DPI.
    QWidget probe;
    QTableWidget::setRowHeight(row, ScaleToDpi(height, probe.logicalDpiY()));
}

void CNewTableWidget::setColumnWidth(int column, int width)
{
    QWidget probe;
    QTableWidget::setColumnWidth(column, ScaleToDpi(width, probe.logicalDpiX()));
}

}  // namespace Pellix
