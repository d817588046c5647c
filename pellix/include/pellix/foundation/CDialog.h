/*
 * Declares CDialog, the toolkit's QDialog type, taking a parent and optional window flags.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QDialog>

namespace Pellix {

class PELLIX_EXPORT CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CDialog() override;
};

}  // namespace Pellix
