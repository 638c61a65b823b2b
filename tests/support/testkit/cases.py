"""Reading the case files (a JSON list of cases each; the format is
documented in tests/cli/run_cases.py, which runs them)."""
import json


def load_cases(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def to_bytes(text):
    """Each character of a case's text is one byte: "\\u00e9" is byte 0xE9."""
    return text.encode("latin-1")


def crlf(text):
    """The text with every line end, LF or CR LF, turned into CR LF."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def input_variants(case):
    """(label, input text) of each run of a case: as given, and, unless the
    case says "line_ends": "as_given", with CR LF line ends."""
    text = case.get("stdin", "")
    yield "", text
    if case.get("line_ends", "both") == "both" and "\n" in text:
        yield " [CR LF]", crlf(text)
