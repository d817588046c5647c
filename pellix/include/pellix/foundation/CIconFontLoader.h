#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CUiSingleton.h"

#include <QFont>
#include <QObject>

class QStyle;

namespace Pellix {

class CIconFontLoader;
class CLabel;
class CPushButton;
class CToolButton;
extern template class PELLIX_EXPORT CUiSingleton<CIconFontLoader>;

// Loads the host's icon font once and applies it, with a glyph and a tool
// tip, to buttons and labels.
class PELLIX_EXPORT CIconFontLoader : public QObject, public CUiSingleton<CIconFontLoader> {
    Q_OBJECT
public:
    ~CIconFontLoader() override;

    QFont GetIconFont();
    void SetIcon(CPushButton* button, const QChar& glyph, const QString& text, bool glyphOnly);
    void SetIcon(CToolButton* button, const QChar& glyph, const QString& text, const bool& glyphOnly);
    void SetIcon(CLabel* label, const QChar& glyph, const QString& text);

    // Holds a font: released while the application still exists.
    static constexpr bool ReleasedWithApplication() { return true; }

    static const char* const kFontResource;  // ":/Razeroz/Public/Images/Razeroz.ttf"
    static const char* const kStyleName;     // "COrvakIconFontStyle"

private:
    friend class CUiSingleton<CIconFontLoader>;
    explicit CIconFontLoader(QObject* parent = nullptr);

    void ApplyStyleAndFont(QWidget* widget);

    QFont m_iconFont;
    QStyle* m_pIconStyle = nullptr;
};

}  // namespace Pellix
