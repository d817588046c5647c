#pragma once

#include "pellix/PellixExport.h"

#include <QFrame>

class QHBoxLayout;

namespace Pellix {

// One legend entry: a 15 x 10 colour swatch followed by a text label.
class PELLIX_EXPORT CInfomationFrame : public QFrame {
    Q_OBJECT
public:
    CInfomationFrame(const QString& text, const unsigned int& color, QWidget* parent = nullptr);
    ~CInfomationFrame() override;

    // "background-color: rgb(r, g, b);" of a QRgb, alpha ignored.
    static QString SwatchStyleSheet(unsigned int color);

private:
    QHBoxLayout* m_pLayout;
};

}  // namespace Pellix
