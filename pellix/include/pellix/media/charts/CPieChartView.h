#pragma once

#include "pellix/PellixExport.h"

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <vector>

class QRubberBand;

namespace Pellix {

// Item view drawing a pie chart of chosen cells of any model: value from the
// display role, colour name from role Qt::UserRole + 1, name from the header.
// The cells are kept as persistent indexes: a cell the model removed draws
// nothing and counts as 0 until the next ReDrawChart. GUI thread only.
class PELLIX_EXPORT CPieChartView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int kColorRole = Qt::UserRole + 1;

    explicit CPieChartView(QWidget* parent = nullptr);
    ~CPieChartView() override;

    void ReDrawChart(QList<QModelIndex> indexes, bool namesFromRows);
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    bool IsValueShown() const { return m_bShowValue; }
    bool IsPercentShown() const { return m_bShowPercent; }
    int PieSize() const { return m_iPieSize; }
    int TotalSize() const { return m_iTotalSize; }
    // Start and extent in degrees of each drawn slice, in charted order.
    QVector<QPair<double, double>> SliceAngles() const;
    // Rows of the legend (charted indexes whose value is 0 or above).
    int LegendRowCount() const;

protected Q_SLOTS:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    double ValueOf(const QPersistentModelIndex& index) const;
    QRect itemRect(const QModelIndex& index) const;
    QRegion itemRegion(const QModelIndex& index) const;
    int rows(const QModelIndex& index = QModelIndex()) const;
    void updateGeometries() override;
    static void getArcCenterXY(float x, float y, float width, float height, double startAngle, double endAngle,
                               float& outX, float& outY);
    void SetShowValueAndPercent(bool showValue, bool showPercent);
    void ShowMenu();

    int m_iMargin = 10;
    int m_iTotalSize;
    int m_iPieSize;
    int m_iValidItems = 0;
    QPoint m_origin;
    QRubberBand* m_pRubberBand = nullptr;
    QList<QPersistentModelIndex> m_indexes;
    bool m_bShowValue = false;
    bool m_bShowPercent = false;
    std::vector<QString> m_names;
};

}  // namespace Pellix
