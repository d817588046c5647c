#pragma once

#include "pellix/PellixExport.h"

#include <QLabel>

namespace Pellix {

// Label that draws an overlay text over its animation or text.
class PELLIX_EXPORT CMovieLabel : public QLabel {
    Q_OBJECT
public:
    explicit CMovieLabel(QWidget* parent = nullptr);
    ~CMovieLabel() override;

    void SetOverlayText(const QString& text) { m_strOverlayText = text; }
    QString GetOverlayText() const { return m_strOverlayText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strOverlayText;
};

}  // namespace Pellix
