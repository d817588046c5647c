#pragma once

#include <QGridLayout>

namespace Pellix {

// Grid layout that appends widgets left to right on row 0, 6 pixels apart,
// without margins.
class CGridLayout : public QGridLayout {
    Q_OBJECT
public:
    explicit CGridLayout(QWidget* parent);
    ~CGridLayout() override;

    void AppendWidget(QWidget* widget);

private:
    int m_iRow = 0;
    int m_iNextColumn = 0;
};

}  // namespace Pellix
