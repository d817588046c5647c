#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CPushButton.h"

#include <QList>
#include <QStringList>

class QStyleOptionButton;

namespace Pellix {

// A row of text segments, each as wide as its text, one of them current.
class PELLIX_EXPORT CSelfDrawnButton : public CPushButton {
    Q_OBJECT
public:
    enum DrawType {
        DrawCurrent = 0,     // only the current segment is highlighted
        DrawUpToCurrent = 1  // every segment up to the current one
    };

    explicit CSelfDrawnButton(QWidget* parent = nullptr);
    CSelfDrawnButton(int count, QWidget* parent, DrawType type);
    ~CSelfDrawnButton() override;

    void SetDrawType(DrawType type);
    void SetButtonCount(int count);
    int GetButtonCount() const { return m_iButtonCount; }
    void SetTextList(const QStringList& texts);
    void SetCurIndex(int index);
    int GetCurIndex() const { return m_iCurIndex; }
    QString GetCurSelText() const;
    QString GetButtonText(int index) const;
    // Shows the first `count` measured segments; the current index becomes 0 silently.
    void SetCurShowCount(int count);

Q_SIGNALS:
    void SignalCurChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void initStyleOption(QStyleOptionButton* option) const;

private:
    DrawType m_eDrawType = DrawCurrent;
    int m_iCurIndex = 0;
    int m_iButtonCount = 1;
    QStringList m_listText;
    QList<int> m_listWidth;
};

}  // namespace Pellix
