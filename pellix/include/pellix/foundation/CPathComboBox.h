#pragma once

#include "pellix/PellixExport.h"

#include <QComboBox>
#include <QFileDialog>

namespace Pellix {

// Combo box whose drop-down is a file or folder dialog; the chosen path becomes
// its only item (or the chosen files its items).
class PELLIX_EXPORT CPathComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CPathComboBox(QWidget* parent = nullptr);
    ~CPathComboBox() override;

    void SetFileMode(QFileDialog::FileMode mode);
    void SetTitle(const QString& title);
    void SetFilter(const QString& filter);
    void SetDirectory(const QString& directory);
    QString Title() const;

    void showPopup() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFileDialog::FileMode m_enumFileMode = QFileDialog::ExistingFile;
    QString m_strTitle;
    QString m_strFilter;
    QString m_strDirectory;
};

}  // namespace Pellix
