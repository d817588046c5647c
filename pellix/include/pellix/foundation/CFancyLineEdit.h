#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CLineEdit.h"

#include <QPixmap>

class QMenu;

namespace Pellix {

class CFancyLineEditPrivate;

// Line edit with an icon button inside each end of the field: a pixmap, an
// optional menu, optional fading with the text (auto-hide), and text margins
// kept clear of the buttons.
class PELLIX_EXPORT CFancyLineEdit : public CLineEdit {
    Q_OBJECT
public:
    enum Side { Left = 0, Right = 1 };
    Q_ENUM(Side)

    explicit CFancyLineEdit(QWidget* parent = nullptr);
    ~CFancyLineEdit() override;

    void SetButtonPixmap(Side side, const QPixmap& pixmap);
    QPixmap ButtonPixmap(Side side) const;
    void SetButtonMenu(Side side, QMenu* menu);
    QMenu* ButtonMenu(Side side) const;
    void SetButtonVisible(Side side, bool visible);
    bool IsButtonVisible(Side side) const;
    void SetButtonToolTip(Side side, const QString& tip);
    void SetButtonFocusPolicy(Side side, Qt::FocusPolicy policy);
    void SetMenuTabFocusTrigger(Side side, bool on);
    bool HasMenuTabFocusTrigger(Side side) const;
    void SetAutoHideButton(Side side, bool on);
    bool HasAutoHideButton(Side side) const;

Q_SIGNALS:
    void SignalButtonClicked(CFancyLineEdit::Side enumSide);
    void SignalLeftButtonClicked();
    void SignalRightButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void OnCheckButtons(const QString& text);
    void OnIconClicked();

private:
    void UpdateMargins();
    void UpdateButtonPositions();

    CFancyLineEditPrivate* d = nullptr;
    QString m_strOldText;
    QString m_strButtonToolTip;
};

// Filter field: a clear button on the right that fades in once text is typed.
class PELLIX_EXPORT CFilterLineEdit : public CFancyLineEdit {
    Q_OBJECT
public:
    explicit CFilterLineEdit(QWidget* parent = nullptr);
    ~CFilterLineEdit() override;

Q_SIGNALS:
    void SignalFilterChanged(const QString& strFilter);

private Q_SLOTS:
    void OnTextChanged();

private:
    QString m_strLastFilter;
};

}  // namespace Pellix
