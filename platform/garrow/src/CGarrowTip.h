// One tip window: frameless, never takes the focus, closes itself after its
// time and deletes itself when closed. GUI thread only.
#pragma once

#include <QTimer>
#include <QWidget>

class CGarrowTip : public QWidget {
    Q_OBJECT
public:
    CGarrowTip(int kind, const QString &text, int milliseconds);
    ~CGarrowTip() override;

    int Kind() const { return m_kind; }
    QString Text() const { return m_text; }
    QStringList Lines() const { return m_lines; }
    int Milliseconds() const { return m_milliseconds; }

    // Shows the tip centred at a global point, kept inside that point's
    // screen; tips shown there already keep their place and this one stands
    // below them (above where the screen ends), so none hides another.
    void ShowCentredAt(const QPoint &centre);

    // The tips that exist now (shown or about to be).
    static QList<CGarrowTip *> LiveTips();
    // Ends the tip as its timer would.
    void Expire();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The place nearest to `wanted` where no other shown tip stands.
    QRect FreePlace(const QRect &wanted, const QRect &area) const;
    QColor KindColour() const;
    void PaintIcon(QPainter &painter, const QRect &box) const;
    QRect TextRect() const;

    const int m_kind;
    const QString m_text;
    QStringList m_lines; // as drawn
    const int m_milliseconds;
    QTimer m_hideTimer;
};
