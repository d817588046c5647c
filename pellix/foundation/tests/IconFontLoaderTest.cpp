/*
 * Checks the icon font loader in a process where the host offers no icon style. Instance() and the
 * shared UI singleton return the same object, and the loader's font falls back to a fixed family
 * at 10 points. SetIcon sets the glyph, followed by the caption, as the text. It sets the caption
 * as the tooltip and applies that font to push buttons, tool buttons and labels.
 */
#include "pellix/foundation/CIconFontLoader.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/CToolButton.h"

#include <gtest/gtest.h>

namespace {

using namespace Pellix;

TEST(CIconFontLoader, FallsBackWithoutTheHostFont)
{
    CIconFontLoader& loader = CIconFontLoader::Instance();
    EXPECT_EQ(&loader, &CUiSingleton<CIconFontLoader>::Instance());
    EXPECT_EQ(loader.GetIconFont().family(), "Segoe UI");
    EXPECT_EQ(loader.GetIconFont().pointSize(), 10);
}

TEST(CIconFontLoader, SetsGlyphFontAndToolTip)
{
    CIconFontLoader& loader = CIconFontLoader::Instance();
    const QChar glyph(0xE001);

    CPushButton button;
    QStyle* style = button.style();
    loader.SetIcon(&button, glyph, "Close", false);
    EXPECT_EQ(button.text(), QString(glyph) + "Close");
    EXPECT_EQ(button.toolTip(), "Close");
    EXPECT_EQ(button.font().family(), "Segoe UI");
    EXPECT_EQ(button.style(), style);  // no icon style offered by the host
    // With the fourth argument true the caption is left out of the text, so only the glyph shows.
    loader.SetIcon(&button, glyph, "Close", true);
    EXPECT_EQ(button.text(), QString(glyph));

    CToolButton tool;
    loader.SetIcon(&tool, glyph, "Refresh", false);
    EXPECT_EQ(tool.text(), QString(glyph) + "Refresh");
    EXPECT_EQ(tool.toolTip(), "Refresh");

    CLabel label;
    loader.SetIcon(&label, glyph, "Warning");
    EXPECT_EQ(label.text(), QString(glyph));
    EXPECT_EQ(label.toolTip(), "Warning");
    EXPECT_EQ(label.font().family(), "Segoe UI");
}

}  // namespace
