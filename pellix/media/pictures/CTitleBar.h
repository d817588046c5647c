#pragma once

#include <QFrame>
#include <QIcon>
#include <QMap>

class QHBoxLayout;
class QLabel;

namespace Pellix {

class CPushButton;

// Title bar of one group in a picture group: the name, the host's command
// buttons, the expand/fold button and a hidden extra-information button.
// Internal to the toolkit.
class CTitleBar : public QFrame {
    Q_OBJECT
public:
    CTitleBar(const QString& title, unsigned int group, QWidget* parent = nullptr);
    ~CTitleBar() override;

    void AddButton(const int& role, const QString& text, const QString& tips, const QIcon& icon);
    void SetBtnEnabled(int role, bool enabled);
    // The object name selects the button's look in the host's style sheet.
    void SetExpandState(bool expanded);
    void ShowExInfoButton(bool show);
    unsigned int GetGroupLsh() const;

public Q_SLOTS:
    void OnBtnClicked();

Q_SIGNALS:
    void SignalBtnClicked(int iRole, unsigned int uIndex);
    void SignalDbClicked(unsigned int uGroupLsh);
    void SignalEnter();
    void SignalLeave();
    void SignalExpandBtnClicked();
    void SignalShowExInfo();
    void SignalHideExInfo();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    unsigned int m_uGroupLsh = 0;
    QLabel* m_pLabel = nullptr;
    QHBoxLayout* m_pLayout = nullptr;
    CPushButton* m_pExpandButton = nullptr;
    CPushButton* m_pExInfoButton = nullptr;
    QMap<int, CPushButton*> m_mapButtons;
};

}  // namespace Pellix
