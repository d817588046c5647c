// Gallery page: icon-font buttons and labels.
#include "GalleryPage.h"

#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CToolButton.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QWidget* MakeIconFontPage(QWidget* parent)
{
    using namespace Pellix;
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    CIconFontLoader& loader = CIconFontLoader::Instance();
    grid->addWidget(new QLabel(QStringLiteral("Icon font: %1 (the host supplies its own font; here the "
                                              "glyphs come from an installed fallback)")
                                   .arg(loader.GetIconFont().family()),
                               page),
                    0, 0, 1, 4);
    const struct {
        ushort glyph;
        const char* text;
    } icons[] = {{0x2715, "Close"}, {0x21BB, "Refresh"}, {0x2699, "Settings"}, {0x25B6, "Play"}};
    int column = 0;
    for (const auto& icon : icons) {
        auto* button = new CPushButton(page);
        loader.SetIcon(button, QChar(icon.glyph), QString::fromLatin1(icon.text), false);
        grid->addWidget(button, 1, column);
        auto* tool = new CToolButton(page);
        loader.SetIcon(tool, QChar(icon.glyph), QString::fromLatin1(icon.text), true);
        grid->addWidget(tool, 2, column);
        auto* label = new CLabel(page);
        loader.SetIcon(label, QChar(icon.glyph), QString::fromLatin1(icon.text));
        grid->addWidget(label, 3, column);
        ++column;
    }
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(4, 1);
    return page;
}

const GalleryPageRegistrar registrar("Icon font", 50, &MakeIconFontPage);

}  // namespace
