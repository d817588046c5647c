/*
 * Declares a QStackedWidget subclass that adds nothing to its base but its own constructor and
 * destructor.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QStackedWidget>

namespace Pellix {

class PELLIX_EXPORT CStackedWidget : public QStackedWidget {
    Q_OBJECT
public:
    explicit CStackedWidget(QWidget* parent = nullptr);
    ~CStackedWidget() override;
};

}  // namespace Pellix
