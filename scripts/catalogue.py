#!/usr/bin/env python3
"""Keeps the translation catalogues in step with the Russian source.

    python3 scripts/catalogue.py            # tag new script lines, update every data/locale/*.po
    python3 scripts/catalogue.py --check    # change nothing; exit 1 when a catalogue is behind

Every spoken line and answer of data/dialogs/*.yarn gets a stable tag
(" #line:<file>_<node>_<n>") the first time; its catalogue entry is keyed to
the tag (msgctxt). The other entries are the Russian texts of the shipped
levels and presets, and every literal the code passes to text::tr() or marks
with text::source(). Updating keeps every translation whose source is
unchanged, marks one whose source changed as fuzzy (the old source kept as a
"#| msgid" comment), adds new entries untranslated and drops unused ones.
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DIALOGS = ROOT / "data" / "dialogs"
LOCALE = ROOT / "data" / "locale"
# Tag prefix per script, so equal node titles of two programs stay apart.
SCRIPT_PREFIX = {"FinalFinal": "story", "LightHouseV2": "free", "Day3": "map", "Radio": ""}
# The speakers of the dialogue box (ui/dialog_panel) with their other spellings.
SPEAKERS = {"Рация", "Мак-о", "Мак-О", "Инженер", "Капитан", "Контролёр", "Контролер", "Оператор",
            "Исследовательница", "Исследователь"}
CYRILLIC = re.compile("[А-Яа-яЁё]")
TAG = re.compile(r"\s#line:(\w+)\s*$")


def script_lines(path):
    """(tag or None, indent, spoken text, speaker, line number) of every line the player reads."""
    in_body = False
    for number, raw in enumerate(path.read_text(encoding="utf-8-sig").splitlines(), 1):
        text = raw.strip()
        if text == "---":
            in_body = True
            continue
        if text == "===":
            in_body = False
            continue
        if not in_body or not text or text.startswith("//") or text.startswith("<<"):
            continue
        option = text.startswith("->")
        if option:
            text = text[2:].strip()
        m = TAG.search(text)
        tag = "line:" + m.group(1) if m else None
        if m:
            text = text[: m.start()].strip()
        speaker = ""
        head, colon, rest = text.partition(":")
        if not option and colon and head.strip() in SPEAKERS:
            speaker, text = head.strip(), rest.strip()
        yield tag, number, text, speaker


def tag_scripts():
    for path in sorted(DIALOGS.glob("*.yarn")):
        prefix = SCRIPT_PREFIX.get(path.stem, path.stem.lower())
        lines = path.read_text(encoding="utf-8-sig").splitlines(keepends=True)
        used = set(re.findall(r"#line:(\w+)", "".join(lines)))
        node, count, in_body, changed = "", 0, False, False
        for i, raw in enumerate(lines):
            text = raw.strip()
            if text.startswith("title:"):
                node, count = text[6:].strip().lower(), 0
            elif text == "---":
                in_body = True
            elif text == "===":
                in_body = False
            elif in_body and text and not text.startswith("//") and not text.startswith("<<") and not TAG.search(text):
                while True:
                    count += 1
                    tag = f"{prefix}_{node}_{count:02d}" if prefix else f"{node}_{count:02d}"
                    if tag not in used:
                        break
                used.add(tag)
                ending = raw[len(raw.rstrip("\r\n")):]
                lines[i] = raw.rstrip("\r\n").rstrip() + f" #line:{tag}" + ending
                changed = True
        if changed:
            path.write_text("".join(lines), encoding="utf-8")


def json_texts(value):
    if isinstance(value, str):
        if CYRILLIC.search(value):
            yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from json_texts(v)
    elif isinstance(value, list):
        for v in value:
            yield from json_texts(v)


LITERAL = r'"(?:[^"\\\n]|\\.)*"'
# Adjacent literals are one text, as the compiler joins them.
LITERALS = re.compile(r"(?:" + LITERAL + r"\s*)+")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
# Russian in the code that no player reads as a message.
NOT_TEXTS = {"АБВабвЁё"}


def unescape(literal):
    return bytes(literal[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def strip_comments(source):
    """The source with its comments blanked, string literals kept whole."""
    out, at = [], 0
    for m in re.finditer(LITERAL + r"|//[^\n]*|/\*.*?\*/", source, re.S):
        out.append(source[at:m.start()])
        out.append(m.group(0) if m.group(0).startswith('"') else " ")
        at = m.end()
    out.append(source[at:])
    return "".join(out)


def code_texts():
    """Every Russian string literal of src/: each is a text the player may read."""
    for path in sorted((ROOT / "src").rglob("*.[ch]pp")):
        source = strip_comments(path.read_text(encoding="utf-8"))
        for m in LITERALS.finditer(source):
            text = "".join(unescape(piece) for piece in re.findall(LITERAL, m.group(0)))
            if CYRILLIC.search(text) and text not in NOT_TEXTS:
                yield text, str(path.relative_to(ROOT))


def wanted_entries():
    """(context, source) → (comments) in the order the catalogue lists them."""
    out = {}
    for path in sorted(DIALOGS.glob("*.yarn")):
        for tag, number, text, speaker in script_lines(path):
            if tag is None:
                sys.exit(f"{path.name}:{number}: a line without a tag; run scripts/catalogue.py")
            note = [f"#. {speaker}"] if speaker else []
            out[(tag, text)] = note + [f"#: dialogs/{path.name}:{number}"]
    for path in sorted((ROOT / "data").rglob("*.json")):
        for text in json_texts(json.loads(path.read_text(encoding="utf-8"))):
            out.setdefault(("", text), [f"#: {path.relative_to(ROOT / 'data')}"])
    for text, where in code_texts():
        out.setdefault(("", text), [f"#: {where}"])
    return out


def po_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return f'"{escaped}"'


def read_po(path):
    """(context, source) → {translation, fuzzy}; also by context alone for tagged lines."""
    entries, current, field = {}, {}, None

    def finish():
        if "msgid" in current and current["msgid"]:
            entries[(current.get("msgctxt", ""), current["msgid"])] = current.copy()
        current.clear()

    if not path.exists():
        return entries
    for raw in path.read_text(encoding="utf-8").splitlines():
        line = raw.strip()
        if line.startswith("#,"):
            if "msgstr" in current:
                finish()
            current["fuzzy"] = "fuzzy" in line
        elif line.startswith("#") or not line:
            continue
        else:
            key, _, rest = line.partition(" ")
            if key in ("msgctxt", "msgid", "msgstr"):
                if key != "msgstr" and "msgstr" in current:
                    finish()
                field = key
                current[field] = json.loads(rest)
            else:
                current[field] += json.loads(line)
    finish()
    return entries


HEADER = """# {name} translation of Hollowmere. The Russian text is the source.
msgid ""
msgstr ""
"Project-Id-Version: Hollowmere\\n"
"PO-Revision-Date: 2026-12-18 12:00+0000\\n"
"Last-Translator: Hollowmere team\\n"
"Language-Team: {name}\\n"
"Language: {code}\\n"
"MIME-Version: 1.0\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
"Content-Transfer-Encoding: 8bit\\n"
"""


def write_po(path, wanted, old):
    by_context = {ctx: e for (ctx, _), e in old.items() if ctx}
    out = [HEADER.format(name=path.stem, code=path.stem)]
    for (ctx, source), comments in wanted.items():
        entry = old.get((ctx, source))
        previous = None
        if entry is None and ctx in by_context:
            entry, previous = by_context[ctx], by_context[ctx]["msgid"]
        translation = entry["msgstr"] if entry else ""
        fuzzy = bool(entry and (entry.get("fuzzy") or previous))
        block = list(comments)
        if fuzzy and translation:
            block.append("#, fuzzy")
            if previous:
                block.append(f"#| msgid {po_string(previous)}")
        if ctx:
            block.append(f"msgctxt {po_string(ctx)}")
        block.append(f"msgid {po_string(source)}")
        block.append(f"msgstr {po_string(translation)}")
        out.append("\n".join(block) + "\n")
    return "\n".join(out)


def report(path, wanted, old):
    """What a catalogue lacks or holds in vain, one line each."""
    name = path.relative_to(ROOT)
    lines = []
    for (ctx, source), comments in wanted.items():
        entry = old.get((ctx, source))
        where = " ".join(c[3:] for c in comments if c.startswith("#: "))
        if entry is None:
            lines.append(f"{name}: no entry for «{source}» ({where})")
        elif not entry.get("msgstr") or entry.get("fuzzy"):
            lines.append(f"{name}: «{source}» is not translated yet ({where})")
    for key, entry in old.items():
        if key not in wanted:
            lines.append(f"{name}: nothing uses the entry «{key[1]}»" + (f" ({key[0]})" if key[0] else ""))
    return lines


def main():
    check = "--check" in sys.argv[1:]
    if not check:
        tag_scripts()
    wanted = wanted_entries()
    behind = []
    for path in sorted(LOCALE.glob("*.po")):
        old = read_po(path)
        text = write_po(path, wanted, old)
        if check:
            behind += report(path, wanted, old)
        elif text != path.read_text(encoding="utf-8"):
            path.write_text(text, encoding="utf-8")
            print(f"updated {path.relative_to(ROOT)}")
    if behind:
        print("\n".join(behind))
        sys.exit("a catalogue is behind its sources: run python3 scripts/catalogue.py, then translate the entries")


if __name__ == "__main__":
    main()
