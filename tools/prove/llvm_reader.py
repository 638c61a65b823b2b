"""A reader of loop-free LLVM IR (the text form that clang and opt of tools/llvm-version print)
into z3 bit-vector terms.

It knows only the instructions the project's IR needs. Anything else stops
the run with ReaderError: nothing is ever skipped. A value the reader cannot
know (an `undef`, the result of a call to a function outside the module) is
a fresh unconstrained variable, so it can make a proof fail but never make
one pass falsely.

What a function becomes (`Function`):
- `reach[block]`: the condition under which the block runs;
- `obligations`: (kind, text, condition) for every way into undefined
  behaviour the IR spells out: a sanitizer trap, a failed assertion, an
  `unreachable` reached, a division by zero, a shift by the width or more,
  and a `nsw`/`nuw`/`exact` flag broken (poison); each must be unsatisfiable;
- `result`: the returned value, `returns`: the condition that it returns;
- `assumptions`: what the model takes on trust, in words (for example that
  a function outside the module which the IR marks as not returning does
  not return).

Memory: the function has its own stack slots (alloca, store, load, memcpy,
memset, getelementptr, bitcast), held byte by byte on each path, and may
pass their addresses to calls only by value (`byval`). A read or write
through any other address (a global, a parameter) stops the run, so no value
depends on memory outside the function. Pointers are opaque; comparing them
stops the run.

Calls: a callee with a body in the module must have been inlined, or be
modelled (`calls`); a call left to it stops the run, as its body, with its
own obligations, would go unread. Only a callee the module merely declares
(another translation unit) may be left unconstrained.
"""

import re
import struct

import z3


class ReaderError(Exception):
    """The IR holds something the reader does not know."""


# ---------------------------------------------------------------- tokens

_TOKEN = re.compile(
    r"""\s*(?:
      (?P<str>c?"(?:[^"\\]|\\.)*")
    | (?P<local>%(?:"[^"]*"|[-\w.$]+))
    | (?P<global>@(?:"[^"]*"|[-\w.$]+))
    | (?P<meta>![-\w.]*)
    | (?P<hex>0x[KLMHR]?[0-9A-Fa-f]+)
    | (?P<num>-?\d+(?:\.\d+(?:e[+-]?\d+)?)?)
    | (?P<word>[A-Za-z_][\w.]*)
    | (?P<punct>\.\.\.|[{}\[\](),=*<>:#])
    )""",
    re.VERBOSE,
)


def tokenize(text):
    tokens, position = [], 0
    text = text.rstrip()
    while position < len(text):
        match = _TOKEN.match(text, position)
        if match is None or match.end() == position:
            raise ReaderError(f"cannot read {text[position:position + 40]!r}")
        tokens.append(match.group(match.lastgroup))
        position = match.end()
    return tokens


# ---------------------------------------------------------------- types

FLOAT_WIDTHS = {"half": 16, "float": 32, "double": 64, "x86_fp80": 80, "fp128": 128}


class Types:
    """Parses types; knows the module's named struct types."""

    def __init__(self):
        self.named = {}
        self.definitions = {}  # name -> tokens, parsed when first named

    def parse(self, tokens, i):
        kind, i = self._base(tokens, i)
        while i < len(tokens) and tokens[i] == "*":
            kind, i = ("ptr",), i + 1
        return kind, i

    def _base(self, tokens, i):
        token = tokens[i]
        if re.fullmatch(r"i\d+", token):
            return ("int", int(token[1:])), i + 1
        if token in FLOAT_WIDTHS:
            return ("float", FLOAT_WIDTHS[token]), i + 1
        if token in ("void", "label", "metadata"):
            return (token,), i + 1
        if token == "ptr":
            return ("ptr",), i + 1
        if token == "{" or (token == "<" and tokens[i + 1] == "{"):
            packed = token == "<"
            i += 2 if packed else 1
            fields = []
            while tokens[i] != "}":
                field, i = self.parse(tokens, i)
                fields.append(field)
                if tokens[i] == ",":
                    i += 1
            i += 1
            if packed:
                i += 1  # the closing '>'
            return ("struct", tuple(fields)), i
        if token == "[":
            count = int(tokens[i + 1])
            if tokens[i + 2] != "x":
                raise ReaderError(f"array type at {tokens[i:i + 4]}")
            element, i = self.parse(tokens, i + 3)
            return ("array", count, element), i + 1
        if token.startswith("%"):
            if token not in self.named and token in self.definitions:
                self.named[token] = self.parse(self.definitions[token], 0)[0]
            if token not in self.named:
                raise ReaderError(f"unknown type {token}")
            return self.named[token], i + 1
        raise ReaderError(f"unknown type {token}")


def zero_of(kind):
    if kind[0] == "int" or kind[0] == "float":
        return z3.BitVecVal(0, kind[1])
    if kind[0] == "struct":
        return tuple(zero_of(field) for field in kind[1])
    if kind[0] == "array":
        return tuple(zero_of(kind[2]) for _ in range(kind[1]))
    if kind[0] == "ptr":
        return Pointer("null")
    raise ReaderError(f"no zero of {kind}")


class Pointer:
    """An address. One into the function's own stack slots knows its
    possible places: (condition, slot, byte offset) triples, more than one
    after a select or phi of addresses. Any other address (a global, null,
    a parameter) is opaque: it may be passed on, never read or written
    through."""

    def __init__(self, name, targets=None):
        self.name = name
        self.targets = targets

    def moved(self, offset):
        if self.targets is None:
            return Pointer(self.name)
        return Pointer(self.name, [(condition, slot, at + offset) for condition, slot, at in self.targets])


def size_and_alignment(kind):
    """Bytes and alignment of a type on x86-64."""
    if kind[0] == "int":
        size = 1
        while size * 8 < kind[1]:
            size *= 2
        return size, min(size, 8)
    if kind[0] == "float":
        return {16: (2, 2), 32: (4, 4), 64: (8, 8), 80: (16, 16), 128: (16, 16)}[kind[1]]
    if kind[0] == "ptr":
        return 8, 8
    if kind[0] == "array":
        size, alignment = size_and_alignment(kind[2])
        return size * kind[1], alignment
    if kind[0] == "struct":
        offsets, size, alignment = field_offsets(kind)
        return size, alignment
    raise ReaderError(f"no size of {kind}")


def field_offsets(kind):
    offset, alignment, offsets = 0, 1, []
    for field in kind[1]:
        size, field_alignment = size_and_alignment(field)
        offset = (offset + field_alignment - 1) // field_alignment * field_alignment
        offsets.append(offset)
        offset += size
        alignment = max(alignment, field_alignment)
    return offsets, (offset + alignment - 1) // alignment * alignment, alignment


def to_bytes(kind, value):
    """{offset: byte term} of a value as memory holds it (padding absent)."""
    if kind[0] in ("int", "float"):
        width = kind[1]
        bits = z3.ZeroExt(8 - width % 8, value) if width % 8 else value
        return {i: z3.Extract(8 * i + 7, 8 * i, bits) for i in range(bits.size() // 8)}
    if kind[0] in ("struct", "array"):
        fields = kind[1] if kind[0] == "struct" else [kind[2]] * kind[1]
        offsets = (
            field_offsets(kind)[0]
            if kind[0] == "struct"
            else [i * size_and_alignment(kind[2])[0] for i in range(kind[1])]
        )
        result = {}
        for field, offset, item in zip(fields, offsets, value):
            result.update({offset + at: byte for at, byte in to_bytes(field, item).items()})
        return result
    raise ReaderError(f"a {kind[0]} stored to memory")


def from_bytes(kind, read):
    """A value of `kind` from `read(offset)` -> byte term."""
    if kind[0] in ("int", "float"):
        width = kind[1]
        count = (width + 7) // 8
        bits = z3.Concat(*[read(i) for i in reversed(range(count))]) if count > 1 else read(0)
        return z3.Extract(width - 1, 0, bits) if bits.size() != width else bits
    if kind[0] in ("struct", "array"):
        fields = kind[1] if kind[0] == "struct" else [kind[2]] * kind[1]
        offsets = (
            field_offsets(kind)[0]
            if kind[0] == "struct"
            else [i * size_and_alignment(kind[2])[0] for i in range(kind[1])]
        )
        return tuple(from_bytes(field, lambda i, o=offset: read(o + i)) for field, offset in zip(fields, offsets))
    raise ReaderError(f"a {kind[0]} loaded from memory")


_fresh_count = [0]


def fresh(kind, why):
    """An unconstrained value of `kind`."""
    _fresh_count[0] += 1
    if kind[0] in ("int", "float"):
        # A name every SMT-LIB reader takes: a letter first, no spaces.
        return z3.BitVec(f"v_{re.sub(r'[^A-Za-z0-9_]', '_', why)}_{_fresh_count[0]}", kind[1])
    if kind[0] in ("struct", "array"):
        fields = kind[1] if kind[0] == "struct" else [kind[2]] * kind[1]
        return tuple(fresh(field, why) for field in fields)
    if kind[0] == "ptr":
        return Pointer(why)
    raise ReaderError(f"no value of {kind}")


def as_bool(value):
    return value == z3.BitVecVal(1, 1)


def from_bool(condition):
    return z3.If(condition, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1))


def merge(condition, then, otherwise):
    """ite over values of any shape (tuples field by field)."""
    if isinstance(then, tuple):
        return tuple(merge(condition, a, b) for a, b in zip(then, otherwise))
    if isinstance(then, Pointer):
        if then.targets is None or otherwise.targets is None:
            if then.targets is not None or otherwise.targets is not None:
                raise ReaderError("an address that is a stack slot or not, by the path")
            return then
        first = [(z3.And(condition, c), slot, at) for c, slot, at in then.targets]
        second = [(z3.And(z3.Not(condition), c), slot, at) for c, slot, at in otherwise.targets]
        return Pointer(then.name, first + second)
    return z3.If(condition, then, otherwise)


# ---------------------------------------------------------------- module


class Block:
    def __init__(self, name):
        self.name = name
        self.lines = []


def strip_line(line):
    """The instruction without comments and metadata attachments."""
    line = re.sub(r";.*$", "", line) if '"' not in line else line.split(" ; ")[0]
    line = re.sub(r",\s*![\w.]+\s+!.*$", "", line)
    return line.strip()


class Module:
    """The functions (as text) and named types of one .ll file."""

    def __init__(self, text):
        self.types = Types()
        self.functions = {}
        lines = text.splitlines()
        index = 0
        while index < len(lines):
            line = lines[index]
            match = re.match(r'^(%(?:"[^"]*"|[-\w.$]+)) = type (.*)$', line)
            if match:
                if match.group(2).strip() == "opaque":
                    self.types.named[match.group(1)] = ("opaque",)
                else:
                    self.types.definitions[match.group(1)] = tokenize(match.group(2))
            if line.startswith("define "):
                name = re.search(r"@(\"[^\"]*\"|[-\w.$]+)\(", line).group(1)
                body = [line]
                while not lines[index].startswith("}"):
                    index += 1
                    body.append(lines[index])
                self.functions[name] = body
            index += 1

    def function(self, name, **options):
        if name not in self.functions:
            raise ReaderError(f"no function @{name} in the module")
        return Function(self, self.functions[name], **options)


def split_top(tokens, separator=","):
    """Splits a token list at separators outside brackets."""
    parts, depth, current = [], 0, []
    for token in tokens:
        if token in "([{<" and len(token) == 1:
            depth += 1
        elif token in ")]}>" and len(token) == 1:
            depth -= 1
        if token == separator and depth == 0:
            parts.append(current)
            current = []
        else:
            current.append(token)
    if current:
        parts.append(current)
    return parts


_PARAMETER_ATTRIBUTES = {
    "noundef",
    "signext",
    "zeroext",
    "nonnull",
    "noalias",
    "nocapture",
    "readonly",
    "writeonly",
    "returned",
    "immarg",
    "inreg",
}

# Calls that say nothing about values: markers for the optimizer.
_IGNORED_CALLS = ("llvm.lifetime.", "llvm.experimental.noalias.scope.decl", "llvm.dbg.")
# Calls that write memory only, which no value here reads back.
_MEMORY_WRITES = ("llvm.memcpy.", "llvm.memset.", "llvm.memmove.")
_TRAPS = ("llvm.ubsantrap", "llvm.trap")
_ASSERTION_FAILURE = "__assert_fail"


class Function:
    """One loop-free function as terms.

    `calls` maps a callee's name to a Python function (arguments -> value)
    that models it; a call to any other function outside the module gets a
    fresh unconstrained result, and is named in `unconstrained_calls`.
    `arguments` may give the parameters' terms (default: fresh variables
    named after the parameters). `multiply` may replace `mul` of a width by
    a model (function, a, b -> term), for the proofs that keep a product
    abstract; `divide` likewise udiv, urem, sdiv and srem of a width
    (function, operation, a, b -> term). Division by zero stays an
    obligation either way.
    """

    def __init__(self, module, lines, calls=None, arguments=None, multiply=None, divide=None):
        self.types = module.types
        self.defined = module.functions.keys()
        self.calls = calls or {}
        self.multiply = multiply or {}
        self.divide = divide or {}
        self.obligations = []
        self.assumptions = []
        self.unconstrained_calls = []
        self.values = {}
        self.memory = {}  # slot -> tuple of byte terms (None: never written), on the current path
        self.memory_out = {}
        self.slot_count = 0
        header = lines[0]
        self.name = re.search(r"@(\"[^\"]*\"|[-\w.$]+)\(", header).group(1)
        self._read_header(header, arguments)
        self._read_blocks(lines[1:-1])
        self._evaluate()

    # -- parsing

    def _read_header(self, header, arguments):
        tokens = tokenize(header)
        at = tokens.index("@" + self.name)
        self.return_kind = self._type_ending_at(tokens, at, f"return type for @{self.name}")
        close = self._matching(tokens, at + 1)
        self.parameters = []
        for number, part in enumerate(split_top(tokens[at + 2 : close])):
            kind, _ = self.types.parse(part, 0)
            name = part[-1] if part[-1].startswith("%") else f"%{number}"
            self.parameters.append((name, kind))
        if arguments is not None and len(arguments) != len(self.parameters):
            raise ReaderError(f"@{self.name} takes {len(self.parameters)} arguments")
        for index, (name, kind) in enumerate(self.parameters):
            self.values[name] = arguments[index] if arguments is not None else fresh(kind, name[1:])
        numbered = [name for name, _ in self.parameters if re.fullmatch(r"%\d+", name)]
        self.entry_name = f"%{len(numbered)}"

    def _type_ending_at(self, tokens, at, what):
        """The one type that ends right before tokens[at]: a function's return
        type before its name, a call's result type before its callee."""
        for i in range(1, at):
            try:
                kind, end = self.types.parse(tokens, i)
            except (ReaderError, IndexError, ValueError):
                continue
            if end == at:
                return kind
        raise ReaderError(f"no {what}")

    @staticmethod
    def _matching(tokens, open_index):
        depth = 0
        for i in range(open_index, len(tokens)):
            if tokens[i] in ("(", "[", "{"):
                depth += 1
            elif tokens[i] in (")", "]", "}"):
                depth -= 1
                if depth == 0:
                    return i
        raise ReaderError("unbalanced brackets")

    def _read_blocks(self, lines):
        self.blocks = {}
        self.order = []
        current = None
        pending = ""
        for raw in lines:
            line = strip_line(raw)
            if not line:
                continue
            label = re.match(r'^([-\w.$]+|"[^"]*"):$', line)
            if label:
                current = self._new_block("%" + label.group(1))
                continue
            if current is None:
                current = self._new_block(self.entry_name)
            # A switch spans lines until its closing bracket.
            if pending or (line.startswith("switch ") and "]" not in line):
                pending += " " + line
                if "]" in line:
                    current.lines.append(pending.strip())
                    pending = ""
                continue
            current.lines.append(line)

    def _new_block(self, name):
        if name in self.blocks:
            raise ReaderError(f"block {name} twice")
        block = Block(name)
        self.blocks[name] = block
        self.order.append(name)
        return block

    # -- control flow

    def _successors(self, block):
        tokens = tokenize(block.lines[-1])
        if tokens[0] == "br":
            return [t for t in tokens if t.startswith("%") and tokens[tokens.index(t) - 1] == "label"]
        if tokens[0] == "switch":
            return [tokens[i + 1] for i, t in enumerate(tokens) if t == "label"]
        if tokens[0] in ("ret", "unreachable"):
            return []
        raise ReaderError(f"block {block.name} ends in {tokens[0]}")

    def _topological(self):
        state, order = {}, []
        successors = {name: self._successors(self.blocks[name]) for name in self.order}

        def visit(name):
            stack = [(name, iter(successors[name]))]
            state[name] = "open"
            while stack:
                node, children = stack[-1]
                child = next(children, None)
                if child is None:
                    state[node] = "done"
                    order.append(node)
                    stack.pop()
                elif child not in self.blocks:
                    raise ReaderError(f"branch to unknown block {child}")
                elif state.get(child) == "open":
                    raise ReaderError(f"a loop remains: {node} -> {child}")
                elif child not in state:
                    state[child] = "open"
                    stack.append((child, iter(successors[child])))

        visit(self.order[0])
        return list(reversed(order)), successors

    # -- evaluation

    def _evaluate(self):
        order, _ = self._topological()
        self.reach = {name: [] for name in order}
        self.edges = {}
        self.reach[order[0]] = [z3.BoolVal(True)]
        results = []
        for name in order:
            incoming = self.reach[name]
            self.reach[name] = z3.Or(*incoming) if len(incoming) > 1 else incoming[0]
            self._current = name
            self.memory = self._memory_in(name)
            block = self.blocks[name]
            for line in block.lines[:-1]:
                self._instruction(line)
            self.memory_out[name] = self.memory
            outcome = self._terminator(block)
            if outcome is not None:
                results.append(outcome)
        if not results:
            self.returns, self.result = z3.BoolVal(False), None
            return
        self.returns = z3.Or(*[condition for condition, _ in results])
        value = results[-1][1]
        for condition, other in reversed(results[:-1]):
            value = merge(condition, other, value) if value is not None else None
        self.result = value

    def _memory_in(self, name):
        """The stack slots' bytes where the block starts: each predecessor's,
        chosen by the edge taken."""
        incoming = [
            (self.memory_out[source], condition) for (source, target), condition in self.edges.items() if target == name
        ]
        if not incoming:
            return {}
        if len(incoming) == 1:
            return dict(incoming[0][0])
        merged = {}
        for slot in set().union(*[state.keys() for state, _ in incoming]):
            contents = [state.get(slot) for state, _ in incoming]
            if all(content is contents[0] for content in contents):
                merged[slot] = contents[0]
                continue
            size = max(len(content) for content in contents if content is not None)
            merged[slot] = tuple(self._merged_byte(incoming, slot, i) for i in range(size))
        return merged

    def _merged_byte(self, incoming, slot, index):
        terms = []
        for state, condition in incoming:
            content = state.get(slot)
            byte = content[index] if content is not None else None
            terms.append((condition, byte if byte is not None else fresh(("int", 8), "uninitialized")))
        if all(term.eq(terms[0][1]) for _, term in terms):
            return terms[0][1]
        value = terms[-1][1]
        for condition, term in reversed(terms[:-1]):
            value = z3.If(condition, term, value)
        return value

    def _read_byte(self, pointer, offset):
        if pointer.targets is None:
            raise ReaderError(f"a read through {pointer.name}, not a stack slot")
        value = None
        for condition, slot, at in reversed(pointer.targets):
            content = self.memory[slot]
            if not 0 <= at + offset < len(content):
                raise ReaderError("a read outside its stack slot")
            byte = content[at + offset]
            if byte is None:
                byte = fresh(("int", 8), "uninitialized")
                self.memory[slot] = content[: at + offset] + (byte,) + content[at + offset + 1 :]
            value = byte if value is None else z3.If(condition, byte, value)
        return value

    def _write_bytes(self, pointer, data):
        """Writes {offset: byte term} at the pointer."""
        if pointer.targets is None:
            raise ReaderError(f"a write through {pointer.name}, not a stack slot")
        single = len(pointer.targets) == 1
        for condition, slot, at in pointer.targets:
            content = list(self.memory[slot])
            for offset, byte in data.items():
                if not 0 <= at + offset < len(content):
                    raise ReaderError("a write outside its stack slot")
                if single:
                    content[at + offset] = byte
                else:
                    old = content[at + offset]
                    old = old if old is not None else fresh(("int", 8), "uninitialized")
                    content[at + offset] = z3.If(condition, byte, old)
            self.memory[slot] = tuple(content)

    def _edge(self, target, condition):
        taken = z3.And(self.reach[self._current], condition)
        self.edges[(self._current, target)] = (
            z3.Or(self.edges[(self._current, target)], taken)
            if (
                self._current,
                target,
            )
            in self.edges
            else taken
        )
        self.reach[target].append(taken)

    def _terminator(self, block):
        line = block.lines[-1]
        tokens = tokenize(line)
        here = self.reach[block.name]
        if tokens[0] == "br":
            if tokens[1] == "label":
                self._edge(tokens[2], z3.BoolVal(True))
            else:
                condition = as_bool(self._operand(("int", 1), tokens[2]))
                self._edge(tokens[5], condition)
                self._edge(tokens[8], z3.Not(condition))
            return None
        if tokens[0] == "switch":
            kind, i = self.types.parse(tokens, 1)
            value = self._operand(kind, tokens[i])
            default = tokens[i + 3]
            cases = []
            j = tokens.index("[") + 1
            while tokens[j] != "]":
                case_kind, j = self.types.parse(tokens, j)
                constant = self._operand(case_kind, tokens[j])
                cases.append((value == constant, tokens[j + 3]))
                j += 4
            for condition, target in cases:
                self._edge(target, condition)
            self._edge(default, z3.Not(z3.Or(*[c for c, _ in cases])) if cases else z3.BoolVal(True))
            return None
        if tokens[0] == "ret":
            if tokens[1] == "void":
                return (here, None)
            kind, i = self.types.parse(tokens, 1)
            return (here, self._value(kind, tokens, i)[0])
        if tokens[0] == "unreachable":
            self._unreachable(block, here)
            return None
        raise ReaderError(f"unknown terminator: {line}")

    def _unreachable(self, block, here):
        before = block.lines[-2] if len(block.lines) > 1 else ""
        callee = re.search(r"call [^@]*@([-\w.$]+)\(", before)
        if callee and callee.group(1).startswith(_TRAPS):
            self.obligations.append(("trap", f"sanitizer check in {block.name}", here))
        elif callee and callee.group(1) == _ASSERTION_FAILURE:
            line = re.search(r"i32 noundef (\d+)", before)
            where = f"line {line.group(1)}" if line else block.name
            self.obligations.append(("assert", f"assertion at {where} ({block.name})", here))
        elif callee:
            self.assumptions.append(f"@{callee.group(1)} does not return (the IR says so)")
        else:
            self.obligations.append(("unreachable", f"unreachable reached in {block.name}", here))

    def _oblige(self, kind, text, condition):
        self.obligations.append((kind, text, z3.And(self.reach[self._current], condition)))

    # -- operands

    def _operand(self, kind, token):
        """The value of one operand token of a known type."""
        if token.startswith("%"):
            if token not in self.values:
                raise ReaderError(f"{token} used before it is defined")
            return self.values[token]
        if kind[0] == "int":
            if token == "true":
                return z3.BitVecVal(1, 1)
            if token == "false":
                return z3.BitVecVal(0, 1)
            if re.fullmatch(r"-?\d+", token):
                return z3.BitVecVal(int(token), kind[1])
        if token in ("undef", "poison"):
            return fresh(kind, token)
        if token == "zeroinitializer":
            return zero_of(kind)
        if kind[0] == "ptr" and token == "null":
            return Pointer("null")
        if kind[0] == "float":
            return z3.BitVecVal(float_bits(token, kind[1]), kind[1])
        if kind[0] == "ptr" and token.startswith("@"):
            return Pointer(token)
        raise ReaderError(f"unknown constant {token} of {kind}")

    def _value(self, kind, tokens, i):
        """A value starting at tokens[i]: a token or a braced constant."""
        if tokens[i] == "{":
            close = self._matching(tokens, i)
            fields = []
            for part in split_top(tokens[i + 1 : close]):
                field_kind, j = self.types.parse(part, 0)
                fields.append(self._value(field_kind, part, j)[0])
            return tuple(fields), close + 1
        if tokens[i] == "getelementptr" or tokens[i] == "bitcast":
            close = self._matching(tokens, i + 1 + (tokens[i + 1] == "inbounds"))
            return Pointer("constant expression"), close + 1
        return self._operand(kind, tokens[i]), i + 1

    def _typed_operands(self, tokens):
        """`type value, type value, ...` as (kind, value) pairs."""
        pairs = []
        for part in split_top(tokens):
            kind, i = self.types.parse(part, 0)
            while i < len(part) - 1 and (part[i] in _PARAMETER_ATTRIBUTES or part[i] == "align"):
                i += 2 if part[i] == "align" else 1
            pairs.append((kind, self._value(kind, part, i)[0]))
        return pairs

    # -- instructions

    def _instruction(self, line):
        tokens = tokenize(line)
        target = None
        if len(tokens) > 2 and tokens[1] == "=":
            target, tokens = tokens[0], tokens[2:]
        value = self._compute(tokens, line)
        if target is not None:
            if value is None:
                raise ReaderError(f"no value for {target}: {line}")
            self.values[target] = value

    def _compute(self, tokens, line):
        op = tokens[0]
        if op in _BINARY:
            return self._binary(tokens)
        if op == "icmp":
            return self._icmp(tokens)
        if op in ("zext", "sext", "trunc", "bitcast"):
            return self._cast(tokens)
        if op == "select":
            (_, condition), (_, then), (_, otherwise) = self._typed_operands(tokens[1:])[:3]
            return merge(as_bool(condition), then, otherwise)
        if op == "phi":
            return self._phi(tokens)
        if op == "extractvalue":
            return self._extract(tokens)
        if op == "insertvalue":
            return self._insert(tokens)
        if op == "freeze":
            return self._typed_operands(tokens[1:])[0][1]
        if op in ("call", "tail", "notail", "musttail"):
            return self._call(tokens, line)
        if op == "alloca":
            return self._alloca(tokens)
        if op == "load":
            return self._load(tokens)
        if op == "getelementptr":
            return self._address(tokens)
        if op == "store":
            return self._store(tokens)
        raise ReaderError(f"unknown instruction {op!r}: {line}")

    def _binary(self, tokens):
        op = tokens[0]
        i = 1
        flags = set()
        while tokens[i] in ("nuw", "nsw", "exact"):
            flags.add(tokens[i])
            i += 1
        kind, i = self.types.parse(tokens, i)
        if kind[0] != "int":
            raise ReaderError(f"{op} on {kind}")
        width = kind[1]
        a = self._operand(kind, tokens[i])
        b = self._operand(kind, tokens[i + 2])
        return _BINARY[op](self, a, b, width, flags)

    def _icmp(self, tokens):
        predicate = tokens[1]
        kind, i = self.types.parse(tokens, 2)
        if kind[0] != "int":
            raise ReaderError(f"icmp on {kind}")
        a = self._operand(kind, tokens[i])
        b = self._operand(kind, tokens[i + 2])
        compare = {
            "eq": lambda: a == b,
            "ne": lambda: a != b,
            "ult": lambda: z3.ULT(a, b),
            "ule": lambda: z3.ULE(a, b),
            "ugt": lambda: z3.UGT(a, b),
            "uge": lambda: z3.UGE(a, b),
            "slt": lambda: a < b,
            "sle": lambda: a <= b,
            "sgt": lambda: a > b,
            "sge": lambda: a >= b,
        }
        if predicate not in compare:
            raise ReaderError(f"icmp {predicate}")
        return from_bool(compare[predicate]())

    def _cast(self, tokens):
        op = tokens[0]
        kind, i = self.types.parse(tokens, 1)
        value, i = self._value(kind, tokens, i)
        if tokens[i] != "to":
            raise ReaderError(f"{op} without 'to'")
        into, _ = self.types.parse(tokens, i + 1)
        if op == "bitcast":
            if kind[0] == "ptr" and into[0] == "ptr":
                return value
            if kind[0] in ("int", "float") and into[0] in ("int", "float") and kind[1] == into[1]:
                return value
            raise ReaderError(f"bitcast {kind} to {into}")
        if kind[0] != "int" or into[0] != "int":
            raise ReaderError(f"{op} {kind} to {into}")
        if op == "zext":
            return z3.ZeroExt(into[1] - kind[1], value)
        if op == "sext":
            return z3.SignExt(into[1] - kind[1], value)
        return z3.Extract(into[1] - 1, 0, value)

    def _phi(self, tokens):
        kind, i = self.types.parse(tokens, 1)
        incoming = []
        for part in split_top(tokens[i:]):
            if part[0] != "[" or part[-1] != "]":
                raise ReaderError(f"phi operand {part}")
            value_tokens, block = part[1:-3], part[-2]
            incoming.append((self._value(kind, value_tokens, 0)[0], block))
        value = None
        for item, block in reversed(incoming):
            edge = self.edges.get((block, self._current))
            if edge is None:
                raise ReaderError(f"phi names {block}, not a predecessor of {self._current}")
            value = item if value is None else merge(edge, item, value)
        return value

    def _extract(self, tokens):
        kind, i = self.types.parse(tokens, 1)
        value, i = self._value(kind, tokens, i)
        for index in tokens[i + 1 :: 2]:
            value = value[int(index)]
        return value

    def _insert(self, tokens):
        kind, i = self.types.parse(tokens, 1)
        aggregate, i = self._value(kind, tokens, i)
        element_kind, j = self.types.parse(tokens, i + 1)
        element, j = self._value(element_kind, tokens, j)
        indices = [int(t) for t in tokens[j + 1 :: 2]]
        return _replace(aggregate, indices, element)

    def _alloca(self, tokens):
        parts = split_top(tokens[1:])
        kind, _ = self.types.parse(parts[0], 0)
        if len(parts) > 1 and parts[1][0] != "align":
            raise ReaderError("alloca of a variable count")
        slot = self.slot_count
        self.slot_count += 1
        self.memory[slot] = (None,) * size_and_alignment(kind)[0]
        return Pointer("stack slot", [(z3.BoolVal(True), slot, 0)])

    def _address(self, tokens):
        parts = split_top(tokens[1 + (tokens[1] == "inbounds") :])
        kind, _ = self.types.parse(parts[0], 0)
        base_kind, i = self.types.parse(parts[1], 0)
        base = self._value(base_kind, parts[1], i)[0]
        offset = None
        for part in parts[2:]:
            index_kind, j = self.types.parse(part, 0)
            if not re.fullmatch(r"-?\d+", part[j]):
                raise ReaderError("getelementptr with a variable index")
            index = int(part[j])
            if offset is None:
                offset = index * size_and_alignment(kind)[0]
            elif kind[0] == "struct":
                offset += field_offsets(kind)[0][index]
                kind = kind[1][index]
            elif kind[0] == "array":
                kind = kind[2]
                offset += index * size_and_alignment(kind)[0]
            else:
                raise ReaderError(f"getelementptr into {kind}")
        return base.moved(offset or 0)

    def _pointer_operand(self, part):
        kind, i = self.types.parse(part, 0)
        pointer = self._value(kind, part, i)[0]
        if not isinstance(pointer, Pointer):
            raise ReaderError("an address that is not a pointer")
        return pointer

    def _store(self, tokens):
        parts = split_top(tokens[1 + (tokens[1] == "volatile") :])
        kind, i = self.types.parse(parts[0], 0)
        value = self._value(kind, parts[0], i)[0]
        self._write_bytes(self._pointer_operand(parts[1]), to_bytes(kind, value))
        return None

    def _load(self, tokens):
        parts = split_top(tokens[1 + (tokens[1] == "volatile") :])
        kind, _ = self.types.parse(parts[0], 0)
        pointer = self._pointer_operand(parts[1])
        return from_bytes(kind, lambda offset: self._read_byte(pointer, offset))

    def _memory_call(self, callee, parts):
        destination = self._pointer_operand(self._without_attributes(parts[0]))
        length_kind, i = self.types.parse(parts[2], 0)
        if not re.fullmatch(r"\d+", parts[2][i]):
            raise ReaderError(f"@{callee} of a variable length")
        length = int(parts[2][i])
        if callee.startswith("llvm.memset."):
            byte = self._operand(("int", 8), parts[1][-1])
            self._write_bytes(destination, {k: byte for k in range(length)})
            return None
        source = self._pointer_operand(self._without_attributes(parts[1]))
        data = {k: self._read_byte(source, k) for k in range(length)}
        self._write_bytes(destination, data)
        return None

    @staticmethod
    def _without_attributes(part):
        kept, i = [part[0]], 1
        while i < len(part):
            if part[i] == "align":
                i += 2
            elif part[i] in _PARAMETER_ATTRIBUTES:
                i += 1
            else:
                kept.append(part[i])
                i += 1
        return kept

    def _call(self, tokens, line):
        callee_at = next(i for i, t in enumerate(tokens) if t.startswith("@"))
        callee = tokens[callee_at][1:]
        if callee.startswith(_IGNORED_CALLS):
            return None
        if callee.startswith(_MEMORY_WRITES):
            close = self._matching(tokens, callee_at + 1)
            return self._memory_call(callee, split_top(tokens[callee_at + 2 : close]))
        if callee.startswith(_TRAPS) or callee == _ASSERTION_FAILURE:
            return None  # the block ends in unreachable: an obligation there
        kind = self._type_ending_at(tokens, callee_at, f"result type in the call of {tokens[callee_at]}")
        close = self._matching(tokens, callee_at + 1)
        if callee.startswith("llvm."):
            return self._intrinsic(callee, self._typed_operands(tokens[callee_at + 2 : close]))
        if callee in self.calls:
            arguments = [value for _, value in self._typed_operands(tokens[callee_at + 2 : close])]
            return self.calls[callee](*arguments)
        if callee in self.defined:
            raise ReaderError(f"@{callee} has a body in the module but was not inlined, so its body goes unread")
        for part in split_top(tokens[callee_at + 2 : close]):
            local = part[-1] if part and part[-1].startswith("%") else None
            passed = self.values.get(local)
            if isinstance(passed, Pointer) and passed.targets is not None and "byval" not in part:
                raise ReaderError(f"@{callee} gets the address of a stack slot, which it may write")
        self.unconstrained_calls.append(callee)
        if kind == ("void",):
            return None
        return fresh(kind, "call " + callee)

    def _intrinsic(self, callee, operands):
        base = re.sub(r"\.(i\d+|p0i8|f\d+)$", "", callee)
        values = [value for _, value in operands]
        if base.endswith(".with.overflow"):
            return _with_overflow(base, values[0], values[1])
        if base == "llvm.ctlz" or base == "llvm.cttz":
            x, zero_is_poison = values
            width = x.size()
            if base == "llvm.ctlz":
                count = _count_leading_zeros(x)
            else:
                count = _count_trailing_zeros(x)
            self._oblige("poison", f"{base} of zero", z3.And(as_bool(zero_is_poison), x == 0))
            return count
        if base in ("llvm.umax", "llvm.umin", "llvm.smax", "llvm.smin"):
            a, b = values
            pick = {"llvm.umax": z3.UGT, "llvm.umin": z3.ULT, "llvm.smax": lambda p, q: p > q}
            pick["llvm.smin"] = lambda p, q: p < q
            return z3.If(pick[base](a, b), a, b)
        if base == "llvm.abs":
            x, minimum_is_poison = values
            width = x.size()
            self._oblige("poison", "llvm.abs of the minimum", z3.And(as_bool(minimum_is_poison), x == 1 << (width - 1)))
            return z3.If(x < 0, -x, x)
        raise ReaderError(f"unknown intrinsic @{callee}")


def _replace(aggregate, indices, element):
    items = list(aggregate)
    if len(indices) == 1:
        items[indices[0]] = element
    else:
        items[indices[0]] = _replace(items[indices[0]], indices[1:], element)
    return tuple(items)


def _with_overflow(base, a, b):
    width = a.size()
    wide_signed = {
        "sadd": lambda: z3.SignExt(1, a) + z3.SignExt(1, b),
        "ssub": lambda: z3.SignExt(1, a) - z3.SignExt(1, b),
    }
    name = base.split(".")[1]
    if name in wide_signed:
        exact = wide_signed[name]()
        result = z3.Extract(width - 1, 0, exact)
        return (result, from_bool(z3.SignExt(1, result) != exact))
    if name == "smul":
        exact = z3.SignExt(width, a) * z3.SignExt(width, b)
        result = z3.Extract(width - 1, 0, exact)
        return (result, from_bool(z3.SignExt(width, result) != exact))
    if name == "uadd":
        exact = z3.ZeroExt(1, a) + z3.ZeroExt(1, b)
        return (z3.Extract(width - 1, 0, exact), z3.Extract(width, width, exact))
    if name == "usub":
        return (a - b, from_bool(z3.ULT(a, b)))
    if name == "umul":
        exact = z3.ZeroExt(width, a) * z3.ZeroExt(width, b)
        return (z3.Extract(width - 1, 0, exact), from_bool(z3.Extract(2 * width - 1, width, exact) != 0))
    raise ReaderError(f"unknown intrinsic {base}")


def _count_leading_zeros(x):
    width = x.size()
    count = z3.BitVecVal(width, width)
    for bit in range(width):
        count = z3.If(z3.Extract(bit, bit, x) == 1, z3.BitVecVal(width - 1 - bit, width), count)
    return count


def _count_trailing_zeros(x):
    width = x.size()
    count = z3.BitVecVal(width, width)
    for bit in reversed(range(width)):
        count = z3.If(z3.Extract(bit, bit, x) == 1, z3.BitVecVal(bit, width), count)
    return count


def _shift(kind):
    def apply(function, a, b, width, flags):
        function._oblige("poison", f"{kind} by {width} or more", z3.UGE(b, width))
        if kind == "shl":
            result = a << b
            if "nuw" in flags:
                function._oblige("poison", "shl nuw shifts out a 1", z3.LShR(result, b) != a)
            if "nsw" in flags:
                function._oblige("poison", "shl nsw changes the sign", result >> b != a)
            return result
        if kind == "lshr":
            result = z3.LShR(a, b)
        else:
            result = a >> b
        if "exact" in flags:
            function._oblige("poison", f"{kind} exact drops a 1", (result << b) != a)
        return result

    return apply


def _arithmetic(kind):
    def apply(function, a, b, width, flags):
        operations = {"add": (lambda: a + b), "sub": (lambda: a - b), "mul": (lambda: a * b)}
        if kind == "mul" and width in function.multiply:
            result = function.multiply[width](function, a, b)
        else:
            result = operations[kind]()
        wide = {"add": lambda p, q: p + q, "sub": lambda p, q: p - q, "mul": lambda p, q: p * q}[kind]
        if "nsw" in flags:
            extend = width if kind == "mul" else 1
            exact = wide(z3.SignExt(extend, a), z3.SignExt(extend, b))
            function._oblige("poison", f"{kind} nsw wraps", z3.SignExt(extend, result) != exact)
        if "nuw" in flags:
            extend = width if kind == "mul" else 1
            exact = wide(z3.ZeroExt(extend, a), z3.ZeroExt(extend, b))
            function._oblige("poison", f"{kind} nuw wraps", z3.ZeroExt(extend, result) != exact)
        return result

    return apply


def _division(kind):
    def apply(function, a, b, width, flags):
        function._oblige("ub", f"{kind} by zero", b == 0)
        if kind in ("sdiv", "srem"):
            function._oblige("ub", f"{kind} overflows", z3.And(a == 1 << (width - 1), b == -1))
        if width in function.divide:
            return function.divide[width](function, kind, a, b)
        result = {"udiv": z3.UDiv, "urem": z3.URem, "sdiv": lambda p, q: p / q, "srem": z3.SRem}[kind](a, b)
        if "exact" in flags:
            function._oblige(
                "poison", f"{kind} exact leaves a remainder", {"udiv": z3.URem, "sdiv": z3.SRem}[kind](a, b) != 0
            )
        return result

    return apply


def _bitwise(kind):
    def apply(function, a, b, width, flags):
        return {"and": lambda: a & b, "or": lambda: a | b, "xor": lambda: a ^ b}[kind]()

    return apply


_BINARY = {
    **{name: _arithmetic(name) for name in ("add", "sub", "mul")},
    **{name: _shift(name) for name in ("shl", "lshr", "ashr")},
    **{name: _division(name) for name in ("udiv", "urem", "sdiv", "srem")},
    **{name: _bitwise(name) for name in ("and", "or", "xor")},
}


def float_bits(token, width):
    """The bit pattern of a floating-point constant as the IR prints it."""
    if token.startswith("0xK") and width == 80:
        return int(token[3:], 16)
    if token.startswith("0x") and not token[2].isalpha() or re.fullmatch(r"0x[0-9A-Fa-f]+", token):
        bits = int(token[2:], 16)
        if width == 64:
            return bits
        if width == 32:  # the IR prints a float as the double of the same value
            return struct.unpack("<I", struct.pack("<f", struct.unpack("<d", struct.pack("<Q", bits))[0]))[0]
    if re.fullmatch(r"-?\d+\.\d+e[+-]\d+", token) and width in (32, 64):
        return struct.unpack("<Q" if width == 64 else "<I", struct.pack("<d" if width == 64 else "<f", float(token)))[0]
    raise ReaderError(f"floating-point constant {token} of width {width}")
