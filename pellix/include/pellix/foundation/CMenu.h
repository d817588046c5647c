/*
 * The toolkit's own QMenu type; it adds only constructors and a destructor.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QMenu>

namespace Pellix {

class PELLIX_EXPORT CMenu : public QMenu {
    Q_OBJECT
public:
    explicit CMenu(QWidget* parent = nullptr);
    CMenu(const QString& title, QWidget* parent = nullptr);
    ~CMenu() override;
};

}  // namespace Pellix
