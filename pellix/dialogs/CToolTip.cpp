/*
 * Static front for the single CToolLabel: ShowText creates it or updates the visible one, and
 * empty text hides it. The palette lives in a static and is pushed to any live label; the font is
 * the application font for the "CToolLabel" class.
 */
#include "pellix/dialogs/CToolTip.h"

#include "CToolLabel.h"

#include <QApplication>

#include <algorithm>

namespace Pellix {

namespace {
QPalette& TipPalette()
{
    static QPalette s_palette;
    return s_palette;
}
const char kFontClass[] = "CToolLabel";
}  // namespace

// 8 s plus 40 ms per character beyond 100: 150 characters give 10000 ms.
int CToolTip::ExpireInterval(const QString& text) { return 8000 + 40 * std::max(0, text.length() - 100); }

void CToolTip::ShowText(const QPoint& pos, const QString& text, QWidget* w) { ShowText(pos, text, w, QRect()); }

void CToolTip::ShowText(const QPoint& pos, const QString& text, QWidget* w, const QRect& rect)
{
    CToolLabel* label = CToolLabel::s_pInstance;
    if (label && label->isVisible()) {
        if (text.isEmpty()) {
            label->hideTip();
            return;
        }
        const QPoint local = w ? w->mapFromGlobal(pos) : pos;
        // An unchanged tip is left where it is, so the mouse moving inside its rect does not move
        // it.
        if (label->tipChanged(local, text, w)) {
            label->reuseTip(text);
            label->setTipRect(w, rect);
            label->placeTip(pos, w);
        }
        return;
    }
    // With no visible tip, empty text does nothing.
    if (text.isEmpty()) {
        return;
    }
    label = new CToolLabel(text, w);
    label->setTipRect(w, rect);
    label->placeTip(pos, w);
    label->setObjectName(QStringLiteral("ctooltip_label"));
    label->show();
}

void CToolTip::HideText() { ShowText(QPoint(), QString(), nullptr); }

void CToolTip::HideTipImmediately()
{
    if (CToolLabel::s_pInstance && CToolLabel::s_pInstance->isVisible()) {
        // Hides without deleting; the label stays as s_pInstance.
        CToolLabel::s_pInstance->hide();
    }
}

bool CToolTip::IsVisible() { return CToolLabel::s_pInstance && CToolLabel::s_pInstance->isVisible(); }

QString CToolTip::Text() { return CToolLabel::s_pInstance ? CToolLabel::s_pInstance->text() : QString(); }

QPalette CToolTip::Palette() { return TipPalette(); }

void CToolTip::SetPalette(const QPalette& palette)
{
    TipPalette() = palette;
    if (CToolLabel::s_pInstance) {
        CToolLabel::s_pInstance->setPalette(palette);
    }
}

QFont CToolTip::Font() { return QApplication::font(kFontClass); }

void CToolTip::SetFont(const QFont& font) { QApplication::setFont(font, kFontClass); }

}  // namespace Pellix
