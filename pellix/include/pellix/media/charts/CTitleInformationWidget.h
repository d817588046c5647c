#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/charts/TitleBar.h"

#include <QList>
#include <QWidget>

namespace Pellix {

// A one-row chart legend. It is laid out by the first LayoutElements call,
// even an empty one, and keeps that list for good. Fixed height 60.
class PELLIX_EXPORT CTitleInformationWidget : public QWidget {
    Q_OBJECT
public:
    explicit CTitleInformationWidget(QWidget* parent = nullptr);
    ~CTitleInformationWidget() override;

    void LayoutElements(const QList<TitleBar>& elements);

private:
    bool HasInit() const;
};

}  // namespace Pellix
