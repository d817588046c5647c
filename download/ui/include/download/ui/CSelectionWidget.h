// A row of mutually exclusive choice buttons, 80 x 28 pixels each. The end
// buttons carry the dynamic property "index" ("first_one", "last_one", or
// "only_one" for a lone button) for the style sheet.
#pragma once

#include "download/ui/CQssWidget.h"

#include <QStringList>
#include <QVector>

class CSelectButton;
class QHBoxLayout;

class CSelectionWidget : public CQssWidget {
    Q_OBJECT
public:
    CSelectionWidget(QWidget *parent, const QStringList &texts, int selected);

    // Checks that button; nothing for the current, a negative or a
    // too-large index.
    void SetSelected(int index);
    int GetSelected() const { return m_iCurrent; }
    const QVector<CSelectButton *> &Buttons() const { return m_vecButtons; }

signals:
    void signalButtonSelected(int button_index);

private:
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonHeight = 28;

    QHBoxLayout *m_pLayout = nullptr;
    int m_iCurrent = -1;
    QVector<CSelectButton *> m_vecButtons;
};
