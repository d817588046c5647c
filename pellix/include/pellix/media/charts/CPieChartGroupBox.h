#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/charts/PieChartStruct.h"

#include <QWidget>

#include <memory>

namespace Pellix {

class PieChartGroupBoxUi;

// Framed dashboard panel: icon, module title, a legend filled once by the
// first PrepareElements, and a pie chart with its information label.
class PELLIX_EXPORT CPieChartGroupBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int m_istyle READ GetStyle WRITE SetStyle)
public:
    explicit CPieChartGroupBox(QWidget* parent = nullptr);
    ~CPieChartGroupBox() override;

    void PrepareElements(const QList<PieChartStruct>& elements);
    void SetInformationLabelText(const QString& text);
    void SetModuleText(const QString& text);
    void SetModulePixmap(const QPixmap& pixmap);
    void SetDrawStyle(const DrawStyle& style);
    void SetStyle(int style) { m_istyle = style; }
    int GetStyle() const { return m_istyle; }

    // The form's parts, for hosts and tests that look inside.
    const PieChartGroupBoxUi& Form() const { return *m_ui; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InitUi();

    std::unique_ptr<PieChartGroupBoxUi> m_ui;
    DrawStyle m_eDrawStyle = DrawStyleLegend;
    int m_istyle = 1;
};

}  // namespace Pellix
