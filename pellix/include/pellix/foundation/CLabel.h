/*
 * A QLabel that stores its text and a trailing punctuation separately, under the properties
 * strText and strPunctuation. The event override turns clicks, double clicks and hovering into
 * signals of its own.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QLabel>

namespace Pellix {

// Label that keeps a text and a trailing punctuation apart and reports clicks
// and hovering.
class PELLIX_EXPORT CLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString strText READ GetText WRITE SetText)
    Q_PROPERTY(QString strPunctuation READ GetPunctuation WRITE SetPunctuation)
public:
    explicit CLabel(QWidget* parent = nullptr);
    explicit CLabel(const QString& text, QWidget* parent = nullptr);
    ~CLabel() override;

    void SetText(const QString& text);
    // Returns the stored text without the punctuation, not QLabel::text().
    QString GetText() const { return m_strText; }
    void SetPunctuation(const QString& punctuation);
    QString GetPunctuation() const { return m_strPunctuation; }

Q_SIGNALS:
    void SignalDoubleClicked();
    void SignalMouseClicked();
    void SignalMouseEnter();
    void SignalMouseLeave();

protected:
    bool event(QEvent* event) override;

private:
    QString m_strText;
    QString m_strPunctuation;
};

}  // namespace Pellix
