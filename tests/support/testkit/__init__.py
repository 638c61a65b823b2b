"""What the Python test scripts share: starting a program under the target's
emulator on chosen standard descriptors (`launch`), a pseudo-terminal to drive
it (`terminal`), the run-time error message (`messages`), source locations
through addr2line (`locations`), what differs between platforms
(`platforms`), the case files (`cases`) and how a script reports (`report`).

A script finds this package through PYTHONPATH, which CTest sets for the
tests that run the scripts (tests/CMakeLists.txt); to run one by hand, put
tests/support on it:
    PYTHONPATH=tests/support python3 tests/cli/run_cases.py ...
"""
