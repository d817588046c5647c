#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CSlider.h"

#include <QColor>
#include <QStringList>

namespace Pellix {

// Slider that settles only on evenly spread rank positions, one per tick
// string; the strings can be painted along the groove.
class PELLIX_EXPORT CRankSlider : public CSlider {
    Q_OBJECT
    Q_PROPERTY(QColor m_colorText READ TextColor WRITE SetTextColor)
public:
    enum TextPosition { NoText = 0, TextAbove = 1, TextBelow = 2 };

    explicit CRankSlider(QWidget* parent = nullptr);
    explicit CRankSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CRankSlider() override;

    void SetTextPosition(TextPosition position);
    // Fewer than two strings are ignored.
    void SetTickStrings(const QStringList& ticks);
    QString GetCurTickString() const;
    int GetCurRank() const { return m_iCurRank; }

    QColor TextColor() const { return m_colorText; }
    void SetTextColor(const QColor& color) { m_colorText = color; }

    // Position of rank `rank`, and the rank position nearest to a value.
    int RankPosition(int rank) const;
    int NearestPosition(int value) const;

public Q_SLOTS:
    void OnSetRankValue(int iRankValue);
    void OnShowToolTip(int iValue) override;

Q_SIGNALS:
    void SignalRankChanged(const QString& strTick);
    void SignalRankChanged(int iRankValue);

protected:
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    void OnUpdateRank();
    void OnRankValueChanged(int iRankValue);

private:
    void Init();
    int RankOf(int position) const;

    QStringList m_listTicks;
    TextPosition m_eTextPosition = NoText;
    int m_iCurRank = 0;
    QColor m_colorText{71, 71, 71, 255};
};

}  // namespace Pellix
