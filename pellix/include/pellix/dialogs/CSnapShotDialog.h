// Shows one picture large, takes another from the path box or from files
// dropped on it, lets the user draw strokes over it and saves what it shows,
// strokes included, as JPEG. GUI thread only.
#pragma once
#include "pellix/PellixExport.h"
#include "pellix/dialogs/CBaseDialog.h"

#include <QScopedPointer>
#include <functional>

namespace Pellix {

class CPaintableLabel;
class CPathComboBox;

class PELLIX_EXPORT CSnapShotDialog : public CBaseDialog {
    Q_OBJECT
public:
    explicit CSnapShotDialog(QWidget* parent = nullptr);
    ~CSnapShotDialog() override;

    void SetSnapFile(const QString& path);
    // Off: the picture still paints and takes drops, but takes no drawing.
    void SetOpenEditMode(bool open) { m_bOpenEditMode = open; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    CPaintableLabel* ImageLabel() const;
    CPathComboBox* PathComboBox() const;
    // Tests only: replaces the save-file question (an empty function restores it).
    using SavePathAsker = std::function<QString(QWidget* parent)>;
    static void SetSavePathAskerForTest(SavePathAsker asker);

Q_SIGNALS:
    void SignalPreviewChanged(const QString& path);

private Q_SLOTS:
    void OnComboBoxChanged(const QString& path);
    void OnDragFile(const QStringList& strFileList);
    void OnSaveAsBtnClicked();

private:
    void ShowSaveFailed(const QString& path);

    struct Ui;
    QScopedPointer<Ui> m_pUi;
    bool m_bOpenEditMode = true;
};

}  // namespace Pellix
