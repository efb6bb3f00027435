#!/usr/bin/python3
"""Writes a CSV file's rows as workbooks the way Python programs hand them over.

    openpyxlbooks.py ROWS.csv OUTDIR STEM

OUTDIR/STEM-openpyxl.xlsx is openpyxl's own file: texts (inline, as openpyxl writes them),
numbers, dates with a date format, and "=A+B" cells as formulas with their saved value (openpyxl
keeps none, so it is written into the file afterwards, as a program that computes its own sums
does).

OUTDIR/STEM-rewritten.xlsx holds the same cells as inline texts in a sheet that is pretty-printed
with CRLF line ends; the workbook's first sheet is its second sheet part, stored last in the zip,
after a sheet of other rows that the workbook lists second.
"""

import csv
import datetime
import os
import re
import sys
import zipfile

import openpyxl

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def typed(text):
    """The cell value of a CSV text, and the saved value of a formula (or None)."""
    formula = re.fullmatch(r"=(\d+)\+(\d+)", text)
    if formula:
        return "=" + formula.group(1) + "+" + formula.group(2), int(formula.group(1)) + int(
            formula.group(2))
    if re.fullmatch(r"-?[1-9]\d{0,14}|0", text):
        return int(text), None
    if re.fullmatch(r"-?\d+\.\d+", text):
        return float(text), None
    if re.fullmatch(r"\d{4}-\d{2}-\d{2}", text):
        return datetime.date.fromisoformat(text), None
    return text, None


def write_openpyxl(rows, path, decoy_first):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Rows"
    if decoy_first:
        # Made first, so its part is sheet1.xml; the workbook lists it second once rewritten.
        decoy = sheet
        decoy.title = "Other"
        decoy["A1"] = "not these rows"
        decoy["B2"] = 42
        sheet = book.create_sheet("Rows")
    saved = {}
    for r, row in enumerate(rows, start=1):
        for c, text in enumerate(row, start=1):
            if text == "":
                continue
            value, result = typed(text)
            cell = sheet.cell(row=r, column=c, value=value)
            if isinstance(value, datetime.date):
                cell.number_format = "yyyy-mm-dd"
            if result is not None:
                saved[cell.coordinate] = result
    book.save(path)
    return saved


def with_saved_values(xml, saved):
    """Puts each formula's saved value in its empty <v>."""
    for ref, value in saved.items():
        pattern = re.compile(r'(<c r="' + ref + r'"[^>]*>\s*<f>[^<]*</f>\s*)(<v\s*/>|<v></v>)?')
        xml, count = pattern.subn(lambda m: m.group(1) + "<v>" + str(value) + "</v>", xml)
        if count != 1:
            raise SystemExit("formula cell %s not found" % ref)
    return xml


def pretty(xml):
    """The XML with one tag a line, indented, CRLF line ends; texts untouched."""
    tokens = [t for t in re.split(r"(<[^>]+>)", xml) if t != ""]
    out = []
    depth = 0
    previous = ""
    for token in tokens:
        if not token.startswith("<"):
            out.append(token)
            previous = "text"
            continue
        closing = token.startswith("</")
        lone = token.endswith("/>") or token.startswith("<?")
        if closing:
            depth -= 1
            if previous in ("text", "open"):
                out.append(token)
                previous = "close"
                continue
        if out:
            out.append("\r\n" + "  " * depth)
        out.append(token)
        if closing or lone:
            previous = "close"
        else:
            depth += 1
            previous = "open"
    return "".join(out) + "\r\n"


def inline_texts(xml, texts):
    def replace(match):
        attributes = match.group(1).replace(' t="s"', ' t="inlineStr"')
        text = texts[int(match.group(2))]
        space = ' xml:space="preserve"' if text != text.strip() else ""
        return "<c" + attributes + "><is><t" + space + ">" + escape(text) + "</t></is></c>"

    return re.sub(r'<c([^>]*\bt="s"[^>]*)><v>(\d+)</v></c>', replace, xml)


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def shared_texts(data):
    import xml.etree.ElementTree as ET
    root = ET.fromstring(data)
    return ["".join(t.text or "" for t in si.iter(MAIN + "t")) for si in root.findall(MAIN + "si")]


def rewrite(source, target, saved):
    with zipfile.ZipFile(source) as zin:
        parts = {name: zin.read(name) for name in zin.namelist()}
    texts = shared_texts(parts["xl/sharedStrings.xml"]) if "xl/sharedStrings.xml" in parts else []
    sheet = parts["xl/worksheets/sheet2.xml"].decode("utf-8")
    sheet = pretty(inline_texts(with_saved_values(sheet, saved), texts))
    parts["xl/worksheets/sheet2.xml"] = sheet.encode("utf-8")
    book = parts["xl/workbook.xml"].decode("utf-8")
    sheets = re.search(r"<sheets>(<sheet [^>]*/>)(<sheet [^>]*/>)</sheets>", book)
    if not sheets:
        raise SystemExit("two sheets expected in " + source)
    book = book.replace(sheets.group(0),
                        "<sheets>" + sheets.group(2) + sheets.group(1) + "</sheets>")
    parts["xl/workbook.xml"] = book.encode("utf-8")
    order = [n for n in parts if n != "xl/worksheets/sheet2.xml"] + ["xl/worksheets/sheet2.xml"]
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for name in order:
            zout.writestr(name, parts[name])


def main():
    source, folder, stem = sys.argv[1:4]
    with open(source, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    plain = "%s/%s-openpyxl.xlsx" % (folder, stem)
    saved = write_openpyxl(rows, plain, decoy_first=False)
    with zipfile.ZipFile(plain) as zin:
        parts = {name: zin.read(name) for name in zin.namelist()}
        names = zin.namelist()
    parts["xl/worksheets/sheet1.xml"] = with_saved_values(
        parts["xl/worksheets/sheet1.xml"].decode("utf-8"), saved).encode("utf-8")
    with zipfile.ZipFile(plain, "w", zipfile.ZIP_DEFLATED) as zout:
        for name in names:
            zout.writestr(name, parts[name])

    draft = "%s/%s-draft.xlsx" % (folder, stem)
    saved = write_openpyxl(rows, draft, decoy_first=True)
    rewrite(draft, "%s/%s-rewritten.xlsx" % (folder, stem), saved)
    os.remove(draft)


if __name__ == "__main__":
    main()
