#pragma once

#include "pellix/PellixExport.h"

#include <QPushButton>

class QStyleOptionButton;

namespace Pellix {

// The toolkit's push button: an ampersand in the text is shown literally, the
// icon is left out when icon and text do not fit, and hovering is signalled.
class PELLIX_EXPORT CPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit CPushButton(QWidget* parent = nullptr);
    explicit CPushButton(const QString& text, QWidget* parent = nullptr);
    CPushButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
    ~CPushButton() override;

Q_SIGNALS:
    void SignalMouseEnter();
    void SignalMouseLeave();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The style option the button paints with (after its two rules).
    void InitPaintOption(QStyleOptionButton* option) const;
};

}  // namespace Pellix
