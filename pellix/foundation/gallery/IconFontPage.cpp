// Gallery page: icon-font buttons and labels, and texts in the Windows font
// names that the programs' style sheets use.
#include "GalleryPage.h"

#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CToolButton.h"

#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

namespace {

using namespace Pellix;

// Every glyph the toolkit uses, with the text it goes with.
const struct {
    // Code point of the glyph; it reaches SetIcon as a QChar.
    ushort glyph;
    const char* text;
} kGlyphs[] = {{0xE6E7, "Close"}, {0xE64E, "First page"}, {0xE64F, "Previous"},
               {0xE650, "Next"},  {0xE651, "Last page"},  {0xE6AC, "More"}};

// Builds one grid column per kGlyphs entry: row 0 holds the code point as text, rows 1 to 3 a
// CPushButton, a CToolButton and a CLabel, each given the glyph by the one shared CIconFontLoader.
// The two buttons differ only in SetIcon's last argument.
QGroupBox* MakeGlyphBox(QWidget* page)
{
    CIconFontLoader& loader = CIconFontLoader::Instance();
    auto* box = new QGroupBox(
        QStringLiteral("Icon font \"%1\" from the host's resources").arg(loader.GetIconFont().family()), page);
    auto* grid = new QGridLayout(box);
    int column = 0;
    for (const auto& icon : kGlyphs) {
        const QString text = QString::fromLatin1(icon.text);
        // Base 16 with field width 4, then upper-cased: 0xE6E7 gives "e6e7" and so "U+E6E7".
        grid->addWidget(new QLabel(QStringLiteral("U+%1").arg(icon.glyph, 4, 16).toUpper(), box), 0, column);
        auto* button = new CPushButton(box);
        loader.SetIcon(button, QChar(icon.glyph), text, false);
        grid->addWidget(button, 1, column);
        auto* tool = new CToolButton(box);
        loader.SetIcon(tool, QChar(icon.glyph), text, true);
        grid->addWidget(tool, 2, column);
        auto* label = new CLabel(box);
        // A copy of the icon font at 24 px; setFont runs after SetIcon so this is the label's
        // final font.
        QFont big = loader.GetIconFont();
        big.setPixelSize(24);
        loader.SetIcon(label, QChar(icon.glyph), text);
        label->setFont(big);
        grid->addWidget(label, 3, column);
        ++column;
    }
    // column now equals the glyph count, 6, so the stretch lands on the empty column after the
    // last glyph and keeps the glyph columns at natural width.
    grid->setColumnStretch(column, 1);
    return box;
}

// The faces the style sheets name, drawn with the installed stand-ins.
QGroupBox* MakeFontNameBox(QWidget* page)
{
    auto* box = new QGroupBox(QStringLiteral("Windows font names"), page);
    auto* grid = new QGridLayout(box);
    // Each name gets its own row, in array order.
    const char* const names[] = {"Microsoft YaHei UI", "微软雅黑", "SimSun", "新宋体", "仿宋", "Segoe UI", "Arial"};
    int row = 0;
    for (const char* name : names) {
        const QString family = QString::fromUtf8(name);
        auto* sample = new QLabel(QStringLiteral("首页 上一页 下一页 尾页 · 录像下载 Download 0123"), box);
        sample->setFont(QFont(family, 11));
        sample->setProperty("galleryScriptSample", QVariant(true));
        // QFontInfo reports the family the requested font actually resolved to, so each row reads
        // requested name → family in use.
        auto* mapped = new QLabel(QStringLiteral("%1 → %2").arg(family, QFontInfo(sample->font()).family()), box);
        mapped->setProperty("galleryScriptSample", QVariant(true));  // a font name in its own script
        grid->addWidget(mapped, row, 0);
        grid->addWidget(sample, row, 1);
        ++row;
    }
    // The sample column takes any spare width.
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* MakeIconFontPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(MakeGlyphBox(page));
    column->addWidget(MakeFontNameBox(page));
    column->addStretch();
    return page;
}

// Registers the builder under "Icon font" with the number 50.
const GalleryPageRegistrar registrar("Icon font", 50, &MakeIconFontPage);

}  // namespace
