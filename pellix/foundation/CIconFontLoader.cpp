#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CToolButton.h"

#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

namespace Pellix {

template class CUiSingleton<CIconFontLoader>;

const char* const CIconFontLoader::kFontResource = ":/Razeroz/Public/Images/Razeroz.ttf";
const char* const CIconFontLoader::kStyleName = "COrvakIconFontStyle";

namespace {
// Created once and kept for the process: widgets may use it until they go.
QStyle* IconStyle()
{
    static QStyle* s_style = QStyleFactory::create(QString::fromLatin1(CIconFontLoader::kStyleName));
    return s_style;
}
}  // namespace

CIconFontLoader::CIconFontLoader(QObject* parent) : QObject(parent)
{
    m_pIconStyle = IconStyle();
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontResource));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        // The name stays; on systems without it the font engine substitutes an installed one.
        m_iconFont = QFont(QStringLiteral("Segoe UI"), 10);
    } else {
        m_iconFont = QFont(families.first());
        m_iconFont.setItalic(false);
        // The font holds glyphs only: the words beside them ("Close") come
        // from the UI face (mapped to an installed one), not from whatever
        // face the system would pick for an unknown family.
        m_iconFont.setFamilies({families.first(), QStringLiteral("Microsoft YaHei UI")});
    }
}

CIconFontLoader::~CIconFontLoader() = default;

QFont CIconFontLoader::GetIconFont() { return m_iconFont; }

void CIconFontLoader::ApplyStyleAndFont(QWidget* widget)
{
    if (m_pIconStyle && widget->style() != m_pIconStyle) {
        widget->setStyle(m_pIconStyle);
    }
    widget->setFont(m_iconFont);
}

void CIconFontLoader::SetIcon(CPushButton* button, const QChar& glyph, const QString& text, bool glyphOnly)
{
    if (!button) {
        return;
    }
    ApplyStyleAndFont(button);
    button->setText(glyphOnly ? QString(glyph) : QString(glyph) + text);
    button->setToolTip(text);
}

void CIconFontLoader::SetIcon(CToolButton* button, const QChar& glyph, const QString& text, const bool& glyphOnly)
{
    if (!button) {
        return;
    }
    ApplyStyleAndFont(button);
    button->setText(glyphOnly ? QString(glyph) : QString(glyph) + text);
    button->setToolTip(text);
}

void CIconFontLoader::SetIcon(CLabel* label, const QChar& glyph, const QString& text)
{
    if (!label) {
        return;
    }
    ApplyStyleAndFont(label);
    label->setText(QString(glyph));
    label->setToolTip(text);
}

}  // namespace Pellix
