/*
 * Declares the data of one split-screen layout: a record for each grid cell, and a layout that
 * holds its name, split type, window count, row and column stretch strings and a vector of cells.
 * Cells are added, fetched and removed by an unsigned index, and the whole vector is reachable
 * through a pointer.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/layouts/struSplitTypeData.h"

#include <QString>
#include <QVector>

namespace Pellix {

// One cell of a split-screen layout.
struct PELLIX_EXPORT struLayoutElementData {
    QString type;  // "QWidget" holds a window, "QSpacerItem" stays empty
    // The id, the position and both spans start at -1, which is outside any grid row or column,
    // until they are set.
    int id = -1;
    int row = -1;
    int column = -1;
    int rowSpan = -1;
    int columnSpan = -1;
};

// One named split-screen layout of the layout XML ("ElementConfig").
class PELLIX_EXPORT CLayoutElementConfig {
public:
    CLayoutElementConfig();
    CLayoutElementConfig(const CLayoutElementConfig& other);
    CLayoutElementConfig& operator=(const CLayoutElementConfig& other);
    ~CLayoutElementConfig();

    void SetLayoutName(const QString& name);
    const QString& GetLayoutName() const;
    void SetLayoutSplitType(struSplitTypeData::SplitType type);
    struSplitTypeData::SplitType GetLayoutSplitType() const;
    void SetLayoutWndCount(int count);
    int GetLayoutWndCount() const;
    void SetLayoutRowstretch(const QString& stretch);
    const QString& GetLayoutRowstretch() const;
    void SetLayoutColumnstretch(const QString& stretch);
    const QString& GetLayoutColumnstretch() const;

    void AddElementItem(struLayoutElementData item);
    struLayoutElementData* GetElementItem(unsigned int index);
    void RemoveElementItem(unsigned int index);
    QVector<struLayoutElementData>* GetElementItems();
    void Clear();
    int Size() const;
    int GetLayoutVirtualWndCount() const;

private:
    QString m_strLayoutName;
    // SplitType has no named values, so the default is the plain value 0, which the split-type
    // header calls none.
    struSplitTypeData::SplitType m_eSplitType = struSplitTypeData::SplitType(0);
    int m_iWndCount = 0;
    QString m_strRowStretch;
    QString m_strColumnStretch;
    QVector<struLayoutElementData> m_vecElementItems;
};

}  // namespace Pellix
