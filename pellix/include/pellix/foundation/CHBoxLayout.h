/*
 * A horizontal QBoxLayout that also carries the static layout helpers of CLayoutFunction. Widgets,
 * items and spacers go in at an index or just before a widget already in the layout; IndexBefore
 * turns that widget into the index.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CLayoutFunction.h"

#include <QBoxLayout>

class QSpacerItem;

namespace Pellix {

// Horizontal box layout with insertion relative to a widget already in it.
class PELLIX_EXPORT CHBoxLayout : public QBoxLayout, public CLayoutFunction {
    Q_OBJECT
public:
    explicit CHBoxLayout(QWidget* parent = nullptr);
    ~CHBoxLayout() override;

    void AddWidget(QWidget* widget);
    void InsertWidget(int index, QWidget* widget, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    void InsertWidget(QWidget* before, QWidget* widget, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    void AddItem(QLayoutItem* item, int stretch);
    void InsertItem(QWidget* before, QLayoutItem* item, int stretch);
    void InsertItem(int index, QLayoutItem* item);
    void InsertSpacerItem(QWidget* before, QSpacerItem* spacer);
    void AddLayout(QLayout* layout);
    void SetLayoutContentsMargins(int left, int top, int right, int bottom);
    void SetLayoutSpacing(int spacing);
    // This member hides every CLayoutFunction::IndexOfItem overload, so the static two-argument
    // form must be called with its class name here.
    int IndexOfItem(QLayoutItem* item) const;

private:
    // Gives the index used by the overloads that take "before".
    int IndexBefore(QWidget* before) const;
};

}  // namespace Pellix
