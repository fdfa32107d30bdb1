"""Writes level files and game files in the game's XML formats."""

from xml.sax.saxutils import quoteattr


def number(value):
    text = "%.2f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def point(p):
    return "%s,%s" % (number(p[0]), number(p[1]))


def _attrs(pairs):
    return "".join(" %s=%s" % (key, quoteattr(str(value))) for key, value in pairs)


def _specials(tag, specials, indent):
    lines = []
    for kind, count in specials:
        lines.append('%s<%s%s/>' % (indent, tag, _attrs([("type", kind), ("special", "true"),
                                                          ("number", count)])))
    return lines


def _section(section):
    pairs = [("startpos", point(section.start)), ("endpos", point(section.end))]
    if section.kind != "line":
        pairs += [("centre", point(section.centre)), ("rotation", section.rotation)]
    return "        <%s%s/>" % (section.kind, _attrs(pairs))


def level_xml(level):
    cannon = level["cannon"]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<level>", "  <cannons>"]
    lines.append("    <cannon%s>" % _attrs([
        ("type", "rotation"), ("pos", point(cannon["pos"])),
        ("bulletreloadtime", cannon["reload"]), ("bulletspeed", cannon["speed"])]))
    bullets = cannon.get("specials", [])
    opening = "      <bullets%s" % _attrs([("random", "1"), ("colour-num", cannon["colours"])])
    if bullets:
        lines.append(opening + ">")
        lines += _specials("bullet", bullets, "        ")
        lines.append("      </bullets>")
    else:
        lines.append(opening + "/>")
    lines += ["    </cannon>", "  </cannons>", "  <trainstations>"]
    for train in level["trains"]:
        lines.append("    <train%s>" % _attrs([("speed", "%.2f" % train["speed"])]))
        lines.append("      <track%s>" % _attrs([("colour", train["colour"])]))
        lines += [_section(s) for s in train["track"].sections]
        lines.append("      </track>")
        carriages = train["carriages"]
        opening = "      <carriages%s" % _attrs([
            ("random", "1"), ("colour-num", carriages["colours"]),
            ("carriage-num", carriages["count"])])
        specials = carriages.get("specials", [])
        if specials:
            lines.append(opening + ">")
            lines += _specials("carriage", specials, "        ")
            lines.append("      </carriages>")
        else:
            lines.append(opening + "/>")
        lines.append("    </train>")
    lines += ["  </trainstations>", "</level>", ""]
    return "\n".join(lines)


def game_xml(levels):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<game>"]
    for level in levels:
        lines.append("  <level%s/>" % _attrs([("src", level["file"]), ("theme", level["theme"])]))
    lines += ["</game>", ""]
    return "\n".join(lines)
