#!/usr/bin/python3
"""Makes data/fonts/Tinsnips.ttf, the small embedded face of the title letters.

Source: Bebas Neue Bold (SIL Open Font License 1.1) from Debian's
fonts-bebas-neue package. The face is cut down to the glyphs of the title
text, its cubic outlines are turned into quadratic TrueType outlines, and its
family is renamed "Tinsnips" (the licence asks derivatives to carry another
name than the original).

Run from the top of the tree, with Debian's Python (it has fontTools):
    apt-get install -y fonts-bebas-neue
    /usr/bin/python3 tools/fonts/make_tinsnips.py \
        /usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf data/fonts/Tinsnips.ttf
"""
import sys

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

TITLE_TEXT = "POLDROXL08"
FAMILY = "Tinsnips"
# Maximum distance between the cubic and its quadratic stand-in, font units.
MAX_ERR = 1.0


def subset_to_title(font):
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.notdef_outline = True
    options.glyph_names = False
    options.name_IDs = [0, 13, 14]  # copyright and licence; the rest is set below
    options.drop_tables += ["GPOS", "GSUB", "GDEF", "kern", "FFTM"]
    sub = subset.Subsetter(options)
    sub.populate(text=TITLE_TEXT)
    sub.subset(font)


def to_truetype_outlines(font):
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in order:
        tt_pen = TTGlyphPen(glyph_set)
        # TrueType winds outer contours clockwise, PostScript the other way.
        glyph_set[name].draw(Cu2QuPen(tt_pen, MAX_ERR, reverse_direction=True))
        glyphs[name] = tt_pen.glyph()
    font["loca"] = newTable("loca")
    glyf = font["glyf"] = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = glyphs
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    glyf.compile(font)

    maxp = font["maxp"] = newTable("maxp")
    maxp.tableVersion = 0x00010000
    for field in ("maxZones",):
        setattr(maxp, field, 1)
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, field, 0)
    maxp.compile(font)

    post = font["post"]
    post.formatType = 3.0  # no glyph names: smaller, and nothing reads them
    font.sfntVersion = "\000\001\000\000"


def rename(font):
    name = font["name"]
    for name_id, text in ((1, FAMILY), (2, "Bold"), (3, FAMILY + " Bold"),
                          (4, FAMILY + " Bold"), (6, FAMILY + "-Bold")):
        name.setName(text, name_id, 3, 1, 0x409)
    name.names = [n for n in name.names if n.platformID == 3]
    os2 = font["OS/2"]
    os2.usWeightClass = 700
    os2.fsSelection = (os2.fsSelection | 0x20) & ~0x41  # bold, not regular or italic
    font["head"].macStyle |= 0x1


def main(source, target):
    font = TTFont(source)
    subset_to_title(font)
    to_truetype_outlines(font)
    rename(font)
    font.save(target)
    check = TTFont(target)
    cmap = check.getBestCmap()
    missing = [c for c in TITLE_TEXT if ord(c) not in cmap]
    if missing:
        sys.exit("missing glyphs: %s" % "".join(missing))
    print("%s: %d glyphs, %d units per em" % (target, len(check.getGlyphOrder()),
                                              check["head"].unitsPerEm))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_tinsnips.py SOURCE.otf TARGET.ttf")
    main(sys.argv[1], sys.argv[2])
