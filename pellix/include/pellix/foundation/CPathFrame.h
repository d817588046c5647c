/*
 * A read-only path field with a browse button. The showPopup slot opens a file or folder dialog
 * set up from the stored mode, title, filter and directory. SignalTextChanged reports the field's
 * text.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QFileDialog>
#include <QFrame>

class QLineEdit;

namespace Pellix {

class CPushButton;

// Read-only path field with a "Browse" button that opens a file or folder dialog.
class PELLIX_EXPORT CPathFrame : public QFrame {
    Q_OBJECT
public:
    explicit CPathFrame(QWidget* parent = nullptr);
    ~CPathFrame() override;

    void SetFileMode(QFileDialog::FileMode mode);
    void SetTitle(const QString& title);
    void SetFilter(const QString& filter);
    void SetDirectory(const QString& directory);
    QString GetDirectory();
    CPushButton* GetPathSelBtn() const;
    QLineEdit* PathEdit() const;

Q_SIGNALS:
    void SignalTextChanged(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private Q_SLOTS:
    // A private slot, so it runs through signal connections, such as the browse button, rather
    // than direct calls from outside.
    void showPopup();

private:
    QFileDialog::FileMode m_enumFileMode = QFileDialog::ExistingFile;
    QString m_strTitle;
    QString m_strFilter;
    QString m_strDirectory;
    // The child field and button the frame builds, exposed through PathEdit and GetPathSelBtn.
    QLineEdit* m_pLineEdit = nullptr;
    CPushButton* m_pButton = nullptr;
};

}  // namespace Pellix
