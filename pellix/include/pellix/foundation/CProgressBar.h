/*
 * The toolkit's own QProgressBar type; it adds only constructors and a destructor.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QProgressBar>

namespace Pellix {

class PELLIX_EXPORT CProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CProgressBar(QWidget* parent = nullptr);
    ~CProgressBar() override;
};

}  // namespace Pellix
