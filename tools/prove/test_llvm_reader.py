"""The reader on small IR functions whose answers are known: each function's
terms must give the known value for every input (a solver finds no input
where they differ), its obligations must be exactly the known ways into
undefined behaviour, and IR it does not know must stop it."""

import unittest

import z3

import llvm_reader


def read(body, name="f", **options):
    return llvm_reader.Module(body).function(name, **options)


def always(claim):
    solver = z3.Solver()
    solver.add(z3.Not(claim))
    return solver.check() == z3.unsat


def possible(condition):
    solver = z3.Solver()
    solver.add(condition)
    return solver.check() == z3.sat


def parameters(function):
    return [function.values[name] for name, _ in function.parameters]


# name, IR, the expected result as a function of the parameters' terms
VALUE_CASES = [
    (
        "arithmetic and bits",
        """
define i32 @f(i32 %a, i32 %b) {
  %s = add i32 %a, %b
  %d = sub i32 %s, 7
  %m = mul i32 %d, 3
  %x = xor i32 %m, -1
  %o = or i32 %x, 16
  %n = and i32 %o, 255
  ret i32 %n
}""",
        lambda a, b: ((~((a + b - 7) * 3)) | 16) & 255,
    ),
    (
        "shifts, extensions and truncation",
        """
define i64 @f(i32 %a, i8 %s) {
  %m = and i8 %s, 15
  %w = zext i8 %m to i32
  %l = shl i32 %a, %w
  %r = lshr i32 %l, 3
  %q = ashr i32 %a, 2
  %x = sext i32 %q to i64
  %y = zext i32 %r to i64
  %t = trunc i64 %x to i16
  %u = zext i16 %t to i64
  %v = add i64 %y, %u
  ret i64 %v
}""",
        lambda a, s: z3.ZeroExt(32, z3.LShR(a << z3.ZeroExt(24, s & 15), 3))
        + z3.ZeroExt(48, z3.Extract(15, 0, a >> 2)),
    ),
    (
        "branches and a phi: the larger signed value",
        """
define i32 @f(i32 %0, i32 %1) {
  %3 = icmp sgt i32 %0, %1
  br i1 %3, label %4, label %5

4:
  br label %6

5:
  br label %6

6:
  %7 = phi i32 [ %0, %4 ], [ %1, %5 ]
  ret i32 %7
}""",
        lambda a, b: z3.If(a > b, a, b),
    ),
    (
        "select, unsigned compare and a returned aggregate",
        """
define i64 @f(i64 %a, i64 %b) {
  %c = icmp ult i64 %a, %b
  %m = select i1 %c, i64 %a, i64 %b
  %p = insertvalue { i64, i64 } undef, i64 %m, 0
  %q = insertvalue { i64, i64 } %p, i64 %b, 1
  %r = extractvalue { i64, i64 } %q, 0
  ret i64 %r
}""",
        lambda a, b: z3.If(z3.ULT(a, b), a, b),
    ),
    (
        "switch with a default",
        """
define i8 @f(i8 %k) {
  switch i8 %k, label %d [
    i8 1, label %one
    i8 2, label %two
  ]

one:
  ret i8 10

two:
  ret i8 20

d:
  ret i8 0
}""",
        lambda k: z3.If(k == 1, z3.BitVecVal(10, 8), z3.If(k == 2, z3.BitVecVal(20, 8), z3.BitVecVal(0, 8))),
    ),
    (
        "leading zeros and overflow intrinsics",
        """
define i64 @f(i64 %a, i32 %b) {
  %z = call i64 @llvm.ctlz.i64(i64 %a, i1 false)
  %o = call { i32, i1 } @llvm.sadd.with.overflow.i32(i32 %b, i32 1)
  %v = extractvalue { i32, i1 } %o, 1
  %w = zext i1 %v to i64
  %s = add i64 %z, %w
  ret i64 %s
}
declare i64 @llvm.ctlz.i64(i64, i1)
declare { i32, i1 } @llvm.sadd.with.overflow.i32(i32, i32)""",
        lambda a, b: z3.If(a == 0, z3.BitVecVal(64, 64), z3.BitVecVal(0, 64))
        + sum(
            (z3.If(z3.LShR(a, 63 - k) == 1, z3.BitVecVal(k, 64), z3.BitVecVal(0, 64)) for k in range(64)),
            z3.BitVecVal(0, 64),
        )
        + z3.If(b == 2**31 - 1, z3.BitVecVal(1, 64), z3.BitVecVal(0, 64)),
    ),
]

# Stack slots: a store, a copy and a load back, through a select of addresses.
VALUE_CASES.append(
    (
        "stack slots read back through a chosen address",
        """
define i32 @f(i32 %a, i32 %b, i1 %c) {
  %x = alloca { i32, i32 }, align 4
  %y = alloca { i32, i32 }, align 4
  %x0 = getelementptr inbounds { i32, i32 }, { i32, i32 }* %x, i32 0, i32 0
  %x1 = getelementptr inbounds { i32, i32 }, { i32, i32 }* %x, i32 0, i32 1
  store i32 %a, i32* %x0, align 4
  store i32 %b, i32* %x1, align 4
  %xb = bitcast { i32, i32 }* %x to i8*
  %yb = bitcast { i32, i32 }* %y to i8*
  call void @llvm.memcpy.p0i8.p0i8.i64(i8* align 4 %yb, i8* align 4 %xb, i64 8, i1 false)
  %y1 = getelementptr inbounds { i32, i32 }, { i32, i32 }* %y, i32 0, i32 1
  %p = select i1 %c, i32* %y1, i32* %x0
  %r = load i32, i32* %p, align 4
  ret i32 %r
}""",
        lambda a, b, c: z3.If(c == 1, b, a),
    )
)

# name, IR, the conditions under which each obligation can hold (in order)
OBLIGATION_CASES = [
    (
        "a sanitizer trap on signed overflow",
        """
define i32 @f(i32 %a) {
  %o = call { i32, i1 } @llvm.sadd.with.overflow.i32(i32 %a, i32 1)
  %v = extractvalue { i32, i1 } %o, 1
  br i1 %v, label %trap, label %ok

trap:
  call void @llvm.ubsantrap(i8 0)
  unreachable

ok:
  %r = extractvalue { i32, i1 } %o, 0
  ret i32 %r
}""",
        [lambda a: a == 2**31 - 1],
    ),
    (
        "a failed assertion",
        """
define i32 @f(i32 %a) {
  %c = icmp ult i32 %a, 128
  br i1 %c, label %ok, label %fail

fail:
  call void @__assert_fail(i8* null, i8* null, i32 noundef 58, i8* null)
  unreachable

ok:
  ret i32 %a
}""",
        [lambda a: z3.UGE(a, 128)],
    ),
    (
        "a shift by the width and a division by zero",
        """
define i32 @f(i32 %a, i32 %b) {
  %s = shl i32 1, %a
  %q = udiv i32 %s, %b
  ret i32 %q
}""",
        [lambda a, b: z3.UGE(a, 32), lambda a, b: b == 0],
    ),
    (
        "nsw broken is poison",
        """
define i8 @f(i8 %a) {
  %s = add nsw i8 %a, 100
  ret i8 %s
}""",
        [lambda a: a >= 28],
    ),
]


class ValueTest(unittest.TestCase):
    def test_values(self):
        for name, ir, expected in VALUE_CASES:
            with self.subTest(name):
                function = read(ir)
                known = expected(*parameters(function))
                self.assertTrue(always(function.result == known))
                self.assertFalse(always(function.result == known + 1))  # the check can fail
                self.assertTrue(always(function.returns))

    def test_call_outside_the_module_is_unconstrained(self):
        function = read("define i32 @f() {\n  %r = call i32 @g()\n  ret i32 %r\n}\ndeclare i32 @g()")
        self.assertEqual(function.unconstrained_calls, ["g"])
        self.assertTrue(possible(function.result == 5) and possible(function.result == 6))

    def test_modelled_call(self):
        ir = "define i32 @f(i32 %a) {\n  %r = call i32 @g(i32 noundef %a)\n  ret i32 %r\n}\ndeclare i32 @g(i32)"
        function = read(ir, calls={"g": lambda x: x + 1})
        self.assertTrue(always(function.result == parameters(function)[0] + 1))

    def test_not_returning_call_is_an_assumption_not_an_obligation(self):
        ir = "define void @f() {\n  call void @fault()\n  unreachable\n}\ndeclare void @fault()"
        function = read(ir)
        self.assertEqual(function.obligations, [])
        self.assertEqual(len(function.assumptions), 1)
        self.assertFalse(possible(function.returns))


class ObligationTest(unittest.TestCase):
    def test_obligations(self):
        for name, ir, conditions in OBLIGATION_CASES:
            with self.subTest(name):
                function = read(ir)
                arguments = parameters(function)
                self.assertEqual(len(function.obligations), len(conditions))
                for (_, _, condition), expected in zip(function.obligations, conditions):
                    self.assertTrue(always(condition == expected(*arguments)))

    def test_guarded_obligation_cannot_hold(self):
        ir = """
define i32 @f(i32 %a) {
  %c = icmp ult i32 %a, 32
  br i1 %c, label %s, label %z

s:
  %r = shl i32 1, %a
  ret i32 %r

z:
  ret i32 0
}"""
        function = read(ir)
        self.assertEqual(len(function.obligations), 1)
        self.assertFalse(possible(function.obligations[0][2]))


class RefusalTest(unittest.TestCase):
    CASES = [
        (
            "a floating-point instruction",
            "define double @f(double %a) {\n  %r = fadd double %a, %a\n  ret double %r\n}",
        ),
        ("a load", "define i32 @f(i32* %p) {\n  %r = load i32, i32* %p\n  ret i32 %r\n}"),
        ("a loop", "define void @f() {\n  br label %l\n\nl:\n  br label %l\n}"),
        ("an unknown intrinsic", "define i32 @f(i32 %a) {\n  %r = call i32 @llvm.bswap.i32(i32 %a)\n  ret i32 %r\n}"),
        ("an unknown type", "define void @f(%nothing %a) {\n  ret void\n}"),
        (
            "a call left to a function defined in the module",
            "define i32 @f() {\n  %r = call i32 @g()\n  ret i32 %r\n}\n"
            "define i32 @g() {\n  %r = udiv i32 1, 0\n  ret i32 %r\n}",
        ),
    ]

    def test_refusals(self):
        for name, ir in self.CASES:
            with self.subTest(name):
                with self.assertRaises(llvm_reader.ReaderError):
                    read(ir)


if __name__ == "__main__":
    unittest.main()
