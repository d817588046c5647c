// Lays a captured picture out for printing: a one-page table with a title
// row, the capture time, the camera name, a description the user may type
// and the picture. "Print" sends it to the process's print manager. GUI
// thread only.
#pragma once
#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"

#include <QColor>
#include <QScopedPointer>

namespace Pellix {

class CPrintManager;
class CTextEdit;

class PELLIX_EXPORT CPrintCaptureDialog : public CBaseDialogWithBottom {
    Q_OBJECT
    Q_PROPERTY(QColor m_colorBackgroundTitle READ GetTitleBackgroundColor WRITE SetTitleBackgroundColor)
    Q_PROPERTY(QColor m_colorBackgroundName READ GetNameBackgroundColor WRITE SetNameBackgroundColor)
public:
    explicit CPrintCaptureDialog(QWidget* parent = nullptr);
    ~CPrintCaptureDialog() override;

    void SetName(const QString& name) { m_strName = name; }
    void SetTime(const QString& time) { m_strTime = time; }
    void SetPixmapPath(const QString& path) { m_strPixmapPath = path; }
    // Builds the document from the stored values, replacing what the edit held.
    void LoadPrint();
    // Both rebuild the document at once: a typed description is lost.
    void SetTitleBackgroundColor(const QColor& color);
    void SetNameBackgroundColor(const QColor& color);
    QColor GetTitleBackgroundColor() const { return m_colorBackgroundTitle; }
    QColor GetNameBackgroundColor() const { return m_colorBackgroundName; }

    CTextEdit* TextEdit() const;
    // The print manager of the process: it belongs to the first dialog that
    // printed while that dialog exists. Null before.
    static CPrintManager* PrintManager();

private Q_SLOTS:
    void OnUpdateTextEdit();
    void OnPreview();

private:
    struct Ui;
    QScopedPointer<Ui> m_pUi;
    QString m_strName;
    QString m_strTime;
    QString m_strPixmapPath;
    QColor m_colorBackgroundTitle{217, 217, 217, 255};
    QColor m_colorBackgroundName{242, 242, 242, 255};
};

}  // namespace Pellix
