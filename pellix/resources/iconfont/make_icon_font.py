#!/usr/bin/env python3
"""Builds the toolkit's icon font from a free icon font.

Copies the outline of each icon named in glyphs.txt from the source font to
the code point the toolkit uses, drops every other glyph and gives the result
a family name of its own: a changed copy of an OFL font must not carry the
source's name. See LICENSE.md beside this script for the source and its terms.

    make_icon_font.py --source FONT.ttf --css STYLE.css --glyphs glyphs.txt \
                      --family NAME --output Razeroz.ttf
"""

import argparse
import logging
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

# The source font's copyright notice, kept in the copy as its license asks
# (the packaged font carries none in its name table).
SOURCE_NOTICE = ("Copyright (c) 2014, Austin Andrews (http://materialdesignicons.com/), "
                 "with Reserved Font Name Material Design Icons. Copyright (c) 2014, Google "
                 "(http://www.google.com/design/). Modified: icons moved to other code points.")

# Matches ".mdi-close::before { content: "\F0156"; }" (also ":before").
CSS_RULE = re.compile(r'\.mdi-([a-z0-9-]+):{1,2}before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)"')


def read_glyph_table(path):
    """Returns [(target code point, icon name)] from glyphs.txt."""
    table = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) < 2:
                sys.exit(f"{path}:{number}: want '<code point> <icon name> ...'")
            table.append((int(fields[0], 16), fields[1]))
    return table


def read_icon_code_points(css_path):
    """Returns {icon name: source code point} from the source font's style sheet."""
    with open(css_path, encoding="utf-8") as css:
        return {name: int(code, 16) for name, code in CSS_RULE.findall(css.read())}


def source_glyph_names(font, table, icons):
    """Returns [(target code point, source glyph name)]; exits on an unknown icon."""
    cmap = font.getBestCmap()
    pairs = []
    for target, icon in table:
        source = icons.get(icon)
        if source is None or source not in cmap:
            sys.exit(f"icon '{icon}' is not in the source font")
        pairs.append((target, cmap[source]))
    return pairs


def keep_only(font, glyph_names):
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = [0]  # the copyright notice stays; the rest is renamed below
    options.name_legacy = True
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=glyph_names)
    subsetter.subset(font)


def remap(font, pairs):
    mapping = {target: name for target, name in pairs}
    tables = []
    for platform, encoding in ((0, 3), (3, 1)):
        table = CmapSubtable.newSubtable(4)
        table.platformID, table.platEncID, table.language = platform, encoding, 0
        table.cmap = dict(mapping)
        tables.append(table)
    font["cmap"].tables = tables
    os2 = font["OS/2"]
    os2.usFirstCharIndex = min(mapping)
    os2.usLastCharIndex = max(mapping)
    os2.recalcUnicodeRanges(font)


def rename(font, family):
    postscript = re.sub(r"[^A-Za-z0-9]", "", family) + "-Regular"
    names = font["name"]
    copyright_notice = names.getDebugName(0) or SOURCE_NOTICE
    names.names = []
    texts = {
        0: copyright_notice,
        1: family,
        2: "Regular",
        3: postscript,
        4: family + " Regular",
        5: "Version 1.000",
        6: postscript,
        10: "Icons of the Pellix toolkit, taken from a font under the SIL Open Font License 1.1.",
        13: "This Font Software is licensed under the SIL Open Font License, Version 1.1.",
        14: "https://openfontlicense.org",
    }
    for name_id, text in texts.items():
        if text:
            names.setName(text, name_id, 3, 1, 0x409)
    if "CFF " in font:
        font["CFF "].cff.fontNames = [postscript]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--css", required=True)
    parser.add_argument("--glyphs", required=True)
    parser.add_argument("--family", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # the source's harmless table quirks

    table = read_glyph_table(args.glyphs)
    # No time stamp of the build, so the output is the same from build to build.
    font = TTFont(args.source, recalcTimestamp=False)
    pairs = source_glyph_names(font, table, read_icon_code_points(args.css))
    keep_only(font, [name for _, name in pairs])
    remap(font, pairs)
    rename(font, args.family)
    font.save(args.output, reorderTables=True)
    font.close()


if __name__ == "__main__":
    main()
