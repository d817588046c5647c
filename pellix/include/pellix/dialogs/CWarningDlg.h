#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialogWithBottom.h"

#include <QScopedPointer>
#include <QStringList>

namespace Pellix {

class CCheckBox;

// The toolkit's message box: an information icon, a text and an optional
// check box, sized to its text. The statics run it modally.
class PELLIX_EXPORT CWarningDlg : public CBaseDialogWithBottom {
    Q_OBJECT
public:
    explicit CWarningDlg(QWidget* parent = nullptr, bool showBottom = true);
    ~CWarningDlg() override;

    // A notice with one "Close" button; always returns QDialog::Rejected.
    static int ShowMessageInfo(const QString& title, const QString& text, QWidget* parent);
    static int ShowMessageInfo(const QString& title, const QStringList& lines, QWidget* parent);
    // The same without the bottom bar: only the title bar's close button ends it.
    static int ShowMessageInfoWithoutBottom(const QString& title, const QString& text, QWidget* parent);
    // A confirmation: QDialog::Accepted on confirm, QDialog::Rejected otherwise.
    static int CheckMessageInfo(const QString& title, const QString& text, QWidget* parent);

    void SetText(const QString& text);
    QString GetText() const;
    void SetShowCheckBoxAddName(bool show, const QString& text);
    CCheckBox* GetCheckBox() const;

protected:
    void showEvent(QShowEvent* event) override;
    void SetIcon(const QString& path);
    void UpdateSize();

private:
    struct Ui;
    static int ShowNotice(const QString& title, const QString& text, QWidget* parent, bool showBottom);

    QScopedPointer<Ui> m_pUi;
};

}  // namespace Pellix
