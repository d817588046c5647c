#pragma once

#include "pellix/PellixExport.h"

#include <QLabel>

namespace Pellix {

// Label that keeps a centred title centred on the whole title bar.
class PELLIX_EXPORT CTitleLabel : public QLabel {
    Q_OBJECT
public:
    explicit CTitleLabel(QWidget* parent = nullptr);
    ~CTitleLabel() override;

    void SetTitleText(const QString& text);
    QString GetTitleText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strTitle;
};

}  // namespace Pellix
