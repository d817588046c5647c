#pragma once

#include "pellix/PellixExport.h"
#include "pellix/dialogs/CFancyContainerWidget.h"

class QLabel;

namespace Pellix {

// Toast: an icon and a word-wrapped message in a fading container. One toast
// window serves the whole process through ShowEffect.
class PELLIX_EXPORT CFancyDialog : public CFancyContainerWidget {
    Q_OBJECT
public:
    enum DisPlayMode {
        AppendMode = 0,   // the new text is added to the shown text
        ReplaceMode = 1,  // the new text replaces it
    };

    // Appended text keeps at most this many of its newest characters.
    static constexpr int kMaxTextLength = 2000;

    explicit CFancyDialog(QWidget* parent = nullptr);
    ~CFancyDialog() override;

    static void ShowEffect(const QString& text, QWidget* parent, const QString& iconPath, const DisPlayMode& mode);
    // The process's toast, null before the first ShowEffect or after it was destroyed.
    static CFancyDialog* CurrentEffect();

    QLabel* GetIconLabel() const { return m_pIconLabel; }
    QLabel* GetInfoLabel() const { return m_pInfoLabel; }

private:
    struct Ui;
    void SetDisPlayMode(const DisPlayMode& mode);

    Ui* m_pUi = nullptr;
    QLabel* m_pIconLabel = nullptr;
    QLabel* m_pInfoLabel = nullptr;
    DisPlayMode m_eMode = AppendMode;
};

}  // namespace Pellix
