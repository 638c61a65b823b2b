"""The run-time error message: "Runtime error", the number right-aligned in
four columns, " at ", the code location as eight upper-case hexadecimal
digits, a zero byte, CR LF."""
import re

LOCATION_DIGITS = rb"[0-9A-F]{8}"

# One message anywhere in the output; groups: the number, the location.
ANY_MESSAGE = re.compile(rb"Runtime error +(\d+) at (" + LOCATION_DIGITS + rb")\x00\r\n")


def message_at_end(number, before=b"", zero_byte=rb"\x00"):
    """The output `before`, then the message with `number`, ending the output.
    `zero_byte` is a pattern: a console may show the zero byte as another character."""
    return re.compile(
        re.escape(before) + re.escape(b"Runtime error%4d at " % number) + LOCATION_DIGITS + zero_byte + rb"\r\n\Z"
    )


def expected_output(text):
    """The exact output `text`, where each {LOC} stands for a location's
    eight digits (a group of the pattern). Each character of `text` is a byte."""
    parts = [re.escape(piece.encode("latin-1")) for piece in text.split("{LOC}")]
    return re.compile((b"(" + LOCATION_DIGITS + b")").join(parts) + rb"\Z", re.S)
