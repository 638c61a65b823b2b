"""What the Python test scripts share: starting a program under the target's
emulator on chosen standard descriptors (`launch`), a pseudo-terminal to drive
it (`terminal`), the run-time error message (`messages`), source locations
through addr2line (`locations`), what differs between platforms
(`platforms`), the case files (`cases`) and how a script reports (`report`).

A script finds this package with one line before its imports:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "<to tests>", "support"))
"""
