#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Binomial tails, their logarithms and the point probability for the double p, at any
# 1 <= n <= 2^53 - 1, to at least 45 significant digits: a second method beside the pmf sums
# of tail_reference.py, sharing no code with them (its checks aside). The smaller tail at a
# boundary k is the regularized incomplete beta function, Prob(Sn >= k) = I_p(k, n - k + 1),
# integrated with mpmath's tanh-sinh quadrature in units of the density's width at its peak
# (or of its slope where the peak lies outside the range), with breakpoints 1, 4, 16, ...
# such units out, so that the cost does not grow with n and far tails keep their digits; the
# larger tail is one minus the smaller, its logarithm log1p of minus the smaller; the point
# probability by log-gamma.
# Also nearest_double, the double nearest an exact value (ties to even, subnormals included),
# and rounded, which raises the digits where a value lies too close to a midpoint to decide.
# Checked against the sums (tail_reference.fine_tails at 60 digits) on 1,000 requests (n up
# to 10^7, 128 of them beyond, up to 2^53 - 1, in far tails; 552 within 3 standard deviations
# of the mean, 267 with Prob(Sn = x) below e^-745), against exact rationals on 500 requests
# with n up to 300, and nearest_double against float() on 40,000 decimal strings and on
# midpoints made by hand:
#   /usr/bin/python3 tail_integral.py --validate   (20 s on PELLMORA_JOBS=10 processes)
# Worst relative disagreement: 1.4e-60 with the sums (tails and log tails; p = 0.7,
# n = 9999999, x = 6999999), 1.4e-61 with the rationals (also Prob(Sn = x) and its log);
# the nearest doubles agreed everywhere, 3 requests needing more than 60 digits to decide.
# tail_integral.py --self-test checks nearest_double and a few requests in a second.
# Needs Debian's python3-mpmath.

import math
import multiprocessing
import os
import random
import sys
from collections import namedtuple
from fractions import Fraction

from mpmath import mp, mpf

# Digits of the quadrature: 15 more than the 45 promised, for the heuristic error estimate
# of mpmath's quad and the rounding of the nodes.
QUAD_DPS = 60
# Breakpoints at STEP^j widths from the peak; a segment then spans a bounded number of the
# density's e-folds relative to its distance from the peak.
STEP = 4

Tails = namedtuple('Tails', 'lower upper log_lower log_upper pmf log_pmf')
Tails.__doc__ = """Prob(Sn <= x), Prob(Sn >= x), their natural logarithms, Prob(Sn = x) and its
logarithm, as mpf; a logarithm of 0 is None."""


def _log_dps(p, n, dps):
    """Digits for the logarithms of the density: they are of size n log n, or n log(1 / p)."""
    size = n * (40 + abs(math.log(p)) + abs(math.log1p(-p)))
    return dps + 12 + int(math.log10(2 + size))


def small_tail(p, n, k, dps=QUAD_DPS):
    """('upper', log Prob(Sn >= k)) or ('lower', log Prob(Sn <= k - 1)), the smaller of the two
    as far as the median of Beta(k, n - k + 1) tells, for 0 < p < 1 and 1 <= k <= n.

    Prob(Sn >= k) is the integral of the density t^(a-1) (1-t)^(b-1) / B(a, b), a = k,
    b = n - k + 1, over [0, p]; Prob(Sn <= k - 1) the integral over [p, 1]. The side of the
    approximate median (a - 1/3) / (a + b - 2/3) that p lies on picks the range holding at most
    about half the mass, so its complement loses no digits."""
    wdps = _log_dps(p, n, dps)
    with mp.workdps(wdps):
        P = mpf(p)
        a, b = mpf(k), mpf(n - k + 1)
        a1, b1 = a - 1, b - 1
        upper = P <= (a - mpf(1) / 3) / (a + b - mpf(2) / 3)
        lo, hi = (mpf(0), P) if upper else (P, mpf(1))
        # The log-density is concave (a, b >= 1): its peak on [lo, hi] is the mode clipped.
        mode = a1 / (a1 + b1) if a1 + b1 else P
        r = min(max(mode, lo), hi)
        one_minus_r = 1 - r

        def log_density(t):  # up to the constant log B(a, b)
            return ((a1 * mp.log(t) if a1 else 0) + (b1 * mp.log1p(-t) if b1 else 0))

        slope = (a1 / r if a1 else 0) - (b1 / one_minus_r if b1 else 0)
        curvature = (a1 / r**2 if a1 else 0) + (b1 / one_minus_r**2 if b1 else 0)
        rate = max(abs(slope), mp.sqrt(curvature))
        # The unit of u below; never longer than the range, so that the integral in u is at
        # least about 1/2 and mpmath's absolute error target is a relative one.
        h = min(1 / rate, hi - lo) if rate else hi - lo
        log_peak = log_density(r)

        def density(u):
            """The density at t = r + h u over its value at r, from the logarithms of the
            ratios, which keep their digits close to r."""
            with mp.workdps(wdps):
                d = h * u
                s = mpf(0)
                if a1:
                    z = d / r
                    if z <= -1:  # a node rounded onto or past t = 0
                        return mpf(0)
                    s += a1 * mp.log1p(z)
                if b1:
                    z = -d / one_minus_r
                    if z <= -1:
                        return mpf(0)
                    s += b1 * mp.log1p(z)
                return mp.exp(s)

        # Beyond a drop of e^-stop the rest is below 10^-(dps + 10) of the integral: by
        # concavity it is at most the density there over the slope there.
        stop = (dps + 10) * mp.log(10)

        def breakpoints(end, sign):
            out, c = [], 1
            while c * h < abs(end - r):
                out.append(mpf(sign * c))
                if log_density(r + sign * c * h) - log_peak < -stop:
                    break
                c *= STEP
            out.append((end - r) / h)
            return out

        left = breakpoints(lo, -1)[::-1] if r > lo else []
        right = breakpoints(hi, 1) if r < hi else []
        log_beta = mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)
        with mp.workdps(dps):
            integral, error = mp.quad(density, left + [mpf(0)] + right, error=True)
        if not error <= integral * mpf(10)**(10 - dps):
            raise ArithmeticError('quadrature did not converge for p = %r, n = %d, k = %d' %
                                  (p, n, k))
        return ('upper' if upper else 'lower',
                +(log_peak - log_beta + mp.log(h) + mp.log(integral)))


def log_pmf(p, n, x, dps=QUAD_DPS):
    """log Prob(Sn = x) by log-gamma for 0 < p < 1; the terms are of size n log n."""
    with mp.workdps(_log_dps(p, n, dps)):
        P = mpf(p)
        log_q = mp.log(1 - P) if P >= 0.5 else mp.log1p(-P)  # 1 - P exact for P >= 1/2
        return +(mp.loggamma(n + 1) - mp.loggamma(x + 1) - mp.loggamma(n - x + 1) +
                 (x * mp.log(P) if x else 0) + ((n - x) * log_q if n - x else 0))


def point(p, n, x, dps=QUAD_DPS):
    """(Prob(Sn = x), its logarithm or None where it is 0) for 0 <= p <= 1."""
    if p == 0.0 or p == 1.0:
        at = 0 if p == 0.0 else n  # all the mass sits on one count
        return (mpf(1), mpf(0)) if x == at else (mpf(0), None)
    lp = log_pmf(p, n, x, dps)
    with mp.workdps(_log_dps(p, n, dps)):
        return +mp.exp(lp), lp


def _side(p, n, k, wanted, dps):
    """(value, log) of Prob(Sn >= k) (wanted 'upper') or Prob(Sn <= k - 1) ('lower')."""
    side, log_small = small_tail(p, n, k, dps)
    with mp.workdps(_log_dps(p, n, dps)):
        small = mp.exp(log_small)
        if side == wanted:
            return +small, log_small
        return +(1 - small), +mp.log1p(-small)


def tails(p, n, x, dps=QUAD_DPS):
    """Tails for the double p (exactly), 1 <= n <= 2^53 - 1 and 0 <= x <= n, to about dps - 5
    digits."""
    assert 0.0 <= p <= 1.0 and 1 <= n <= 2**53 - 1 and 0 <= x <= n, (p, n, x)
    pmf, lp = point(p, n, x, dps)
    one, zero = mpf(1), mpf(0)
    if p == 0.0 or p == 1.0:
        lower = one if x >= (0 if p == 0.0 else n) else zero
        upper = one if x <= (0 if p == 0.0 else n) else zero
        return Tails(lower, upper, zero if lower else None, zero if upper else None, pmf, lp)
    upper, log_upper = _side(p, n, x, 'upper', dps) if x > 0 else (one, zero)
    lower, log_lower = _side(p, n, x + 1, 'lower', dps) if x < n else (one, zero)
    return Tails(lower, upper, log_lower, log_upper, pmf, lp)


def check_identity(t, p, n, x):
    """Prob(Sn <= x) = Prob(Sn <= x - 1) + Prob(Sn = x) and Prob(Sn >= x) = Prob(Sn >= x + 1) +
    Prob(Sn = x) to 10^-50 relative, each complement from its logarithm (-expm1, which keeps
    the digits of a small one): the tails at x and x + 1 come from different integrals (or
    sums), the point probability from log-gamma."""
    if p == 0.0 or p == 1.0:
        return
    with mp.workdps(120):
        for tail, log_other in ((t.lower, t.log_upper), (t.upper, t.log_lower)):
            # 1 - exp(log_other); mpmath's expm1 takes a precision of the argument's size
            complement = -mp.expm1(log_other) if log_other > -1 else 1 - mp.exp(log_other)
            if not abs(tail - complement - t.pmf) <= mpf(10)**-50 * tail:
                raise ArithmeticError('tails disagree with the point probability for p = %r, '
                                      'n = %d, x = %d' % (p, n, x))


def _nearest_of_fraction(f):
    if f == 0:
        return 0.0
    sign = -1.0 if f < 0 else 1.0
    num, den = abs(f.numerator), f.denominator
    e = num.bit_length() - den.bit_length()  # floor(log2 |f|) is e or e - 1
    if (num << max(0, -e)) < (den << max(0, e)):
        e -= 1
    q = max(e - 52, -1074)  # the exponent of the last place at that binade
    if q >= 0:
        m, rest = divmod(num, den << q)
        half = den << q
    else:
        m, rest = divmod(num << -q, den)
        half = den
    if 2 * rest > half or (2 * rest == half and m & 1):
        m += 1
    if m.bit_length() + q > 1024:
        return sign * math.inf
    return math.copysign(math.ldexp(m, q), sign)


def nearest_double(v):
    """The double nearest v (an mpf, a Fraction or an int), ties to even: a subnormal below
    2^-1022, a zero of v's sign below half the least subnormal, infinity from the midpoint
    between the largest double and 2^1024 on."""
    if isinstance(v, mpf):
        if mp.isinf(v):
            return math.inf if v > 0 else -math.inf
        if v == 0:
            return 0.0
        sign, man, exp, bits = v._mpf_  # v = (-1)^sign man 2^exp exactly, man < 2^bits
        if exp + bits < -1076:  # below 2^-1077, far below half the least subnormal
            return -0.0 if sign else 0.0
        if exp + bits > 1025:
            return -math.inf if sign else math.inf
        man = -man if sign else man
        f = Fraction(man * 2**exp) if exp >= 0 else Fraction(man, 2**-exp)
        return _nearest_of_fraction(f)
    return _nearest_of_fraction(Fraction(v))


def midpoint_distance(v):
    """|v - m| / |v| for the midpoint m between two doubles nearest v (mpf, nonzero, finite),
    or None where v lies beyond the subnormal or double range."""
    d = nearest_double(v)
    if d == 0.0 or math.isinf(d):
        return None
    below, above = math.nextafter(d, -math.inf), math.nextafter(d, math.inf)
    with mp.workdps(mp.dps + 20):
        mids = [(mpf(d) + mpf(below)) / 2, (mpf(d) + mpf(above)) / 2]
        return min(abs(v - m) for m in mids) / abs(v)


def hex_text(d):
    """C99 %a text of a double (None for the logarithm of 0): float.hex() except 0x0p+0 for
    zero, as printf writes it, and -inf."""
    if d is None:
        return '-inf'
    if d == 0.0:
        return '-0x0p+0' if math.copysign(1.0, d) < 0 else '0x0p+0'
    return d.hex()


def exact_tails(p, n, x):
    """(Prob(Sn <= x), Prob(Sn >= x), Prob(Sn = x)) as Fractions, from the pmf in integers
    for p = m / 2^e."""
    m, d = Fraction(p).as_integer_ratio()
    if m == d:
        term = [0] * n + [1]
    else:
        term = [(d - m)**n]  # C(n, k) m^k (d - m)^(n - k), over d^n; each step divides exactly
        for k in range(n):
            term.append(term[-1] * (n - k) * m // ((k + 1) * (d - m)))
    den = d**n
    return Fraction(sum(term[:x + 1]), den), Fraction(sum(term[x:]), den), Fraction(term[x], den)


# The rational values (tails and point probability) among Tails, and the n up to which an
# exact one is cheap (seconds at the least subnormal p).
RATIONAL = (0, 1, 4)
EXACT_N = 5000


def rounded(compute, p, n, x, dps=QUAD_DPS, max_dps=2000):
    """(values, doubles, digits used): compute(dps) gives the values of Tails for the request
    (or its first four) to about dps - 5 digits. Where one lies too close to a midpoint
    between two doubles to decide, as log1p(-y) for a tail whose complement y is about n p
    with p tiny does (within y of the midpoint where n p needs 54 bits), all are computed
    again with twice the digits; but a tail or point probability that is an exact midpoint,
    as 1 - p is for n = 1 where p has its last bit at 2^-54, never decides that way, and at
    n <= EXACT_N such a one is rounded from its exact rational."""
    while True:
        values = compute(dps)
        doubles = [None if v is None else nearest_double(v) for v in values]
        distances = [None if v is None else midpoint_distance(v) for v in values]
        close = [i for i, d in enumerate(distances)
                 if d is not None and d <= mpf(10)**(10 - dps)]
        if close and n <= EXACT_N and set(close) <= set(RATIONAL):
            exact = dict(zip(RATIONAL, exact_tails(p, n, x)))
            for i in close:
                doubles[i] = _nearest_of_fraction(exact[i])
            close = []
        if not close:
            return values, doubles, dps
        if 2 * dps > max_dps:
            raise ArithmeticError('a value within 10^-%d of a midpoint between doubles for '
                                  'p = %r, n = %d, x = %d' % (dps, p, n, x))
        dps *= 2


# -- Checks -------------------------------------------------------------------------------

def _hand_midpoints():
    """(exact Fraction, the double it must round to): ties, and values a hair either side."""
    two = Fraction(2)
    least = two**-1074
    largest = (2**53 - 1) * two**971
    ties = [
        (1 + two**-53, 1.0), (1 + 3 * two**-53, 1 + 2.0**-51), (2 - two**-53, 2.0),
        (least / 2, 0.0), (3 * least / 2, 2 * 2.0**-1074), (5 * least / 2, 2 * 2.0**-1074),
        (two**-1022 - least / 2, 2.0**-1022), (two**-1022 + least / 2, 2.0**-1022),
        (largest + two**970, math.inf), (Fraction(1, 2) + two**-54, 0.5),
        (Fraction(7, 4) + 3 * two**-53, 1.75 + 2**-51)]
    out = []
    for tie, want in ties:
        below = _nearest_of_fraction(tie - two**-1200)  # checked against float() below
        above = _nearest_of_fraction(tie + two**-1200)
        out += [(tie, want), (-tie, -want)]
        out += [(tie - tie * two**-100, below), (tie + tie * two**-100, above)]
    return out


def _decimal_text(f):
    """The exact decimal expansion of a dyadic Fraction."""
    num, den = f.numerator, f.denominator
    shift = den.bit_length() - 1
    assert den == 1 << shift
    digits = str(abs(num) * 5**shift).rjust(shift + 1, '0')
    text = digits[:len(digits) - shift] + '.' + digits[len(digits) - shift:] if shift else digits
    return ('-' if num < 0 else '') + text


def check_nearest_double(count=20000, seed=5):
    rng = random.Random(seed)
    for f, want in _hand_midpoints():
        text = _decimal_text(f)
        for got in (nearest_double(f), float(text)):
            assert got == want and math.copysign(1, got) == math.copysign(1, want), (text, got)
        with mp.workprec(3000):
            assert nearest_double(mpf(f.numerator) / f.denominator) == want, text
    for _ in range(count):
        # Decimal strings of up to 60 digits across the whole range, subnormals included.
        digits = ''.join(rng.choice('0123456789') for _ in range(rng.randint(1, 60)))
        text = '%s%s.%se%d' % (rng.choice('-+'), digits[0], digits[1:], rng.randint(-340, 310))
        got, want = nearest_double(Fraction(text)), float(text)
        assert got == want or (math.isinf(got) and math.isinf(want)), (text, got, want)
    for _ in range(count):
        # Binary values with up to 120 bits: nearest_double of the mpf against the Fraction's
        # exact decimal through float().
        man = rng.getrandbits(rng.randint(1, 120)) or 1
        f = Fraction(man) * Fraction(2)**rng.randint(-1200, 900)
        with mp.workprec(200):
            got = nearest_double(mpf(f.numerator) / f.denominator)  # exact at 200 bits
        assert got == float(_decimal_text(f)), (f, got)
    return 2 * count + len(_hand_midpoints())


def _validation_cases(count, seed):
    """Requests the sums handle cheaply: near the mean, far tails down to about e^-10^6,
    x = 0, 1, n - 1 and n, p near 0, 1/2 and 1, p tiny and subnormal; n mostly up to 10^7,
    a fifth beyond, up to 2^53 - 1, where the sums are short (far tails)."""
    import gen_engine_table
    import tail_reference as ref
    rng = random.Random(seed)
    fixed = [(0.01, 100000, 1300), (0.3, 9999999, 2999999), (0.7, 9999999, 6999999),
             (0.5, 10**7, 5 * 10**6), (1e-300, 100, 1), (5e-324, 10, 1), (5e-324, 10, 0),
             (2.0**-1022, 1000, 2), (0.5, 1, 0), (0.5, 1, 1), (1 - 2.0**-53, 10**6, 10**6 - 1)]
    seen, out = set(), []
    for case in fixed:
        seen.add(case)
        out.append(case)
    while len(out) < count:
        kind = rng.random()
        if kind < 0.1:
            n = rng.choice((1, 2, 3, 10, 1029, 1030, 2**31 - 1, 2**53 - 1))
        else:
            n = round(10**rng.uniform(0, 7 if kind < 0.8 else math.log10(2**53 - 1)))
        kind = rng.random()
        if kind < 0.2:
            p = 10**rng.uniform(-300, -1)
        elif kind < 0.3:
            p = rng.choice((5e-324, 1e-310, 2.0**-1022, 1e-300, 1e-17))
        elif kind < 0.45:
            p = 1 - 10**rng.uniform(-16, -1)
        elif kind < 0.6:
            p = 0.5 + rng.choice((-1, 1)) * 10**rng.uniform(-17, -2)
        elif kind < 0.75:
            p = rng.choice((0.5, 0.3, 0.1, 0.01, 0.7, 0.9, 0.99, 0.25))
        else:
            p = rng.random()
        mean, sd = n * p, math.sqrt(n * p * (1 - p))
        kind = rng.random()
        if kind < 0.3:
            x = round(mean + rng.uniform(-3, 3) * sd)
        elif kind < 0.5:
            x = round(mean + rng.choice((-1, 1)) * rng.uniform(3, 60) * sd)
        elif kind < 0.75:
            # The pmf near the least double (about e^-745) or far below it.
            decades = rng.choice((rng.uniform(300, 330), 10**rng.uniform(2.5, 6)))
            x = gen_engine_table.tail_x(p, n, decades, rng.random() < 0.5)
        else:
            x = rng.choice((0, 1, n - 1, n))
        if x is None:
            continue
        case = p, n, min(n, max(0, x))
        if case not in seen and ref.fine_tails_terms(*case) <= 10**6:
            seen.add(case)
            out.append(case)
    return out


# Values on or next to a midpoint between doubles: 1 - p for n = 1 is one where p has its last
# bit at 2^-54 (0.3); log Prob(Sn <= 0) = n log1p(-p) lies within about n p^2 of one where
# n p needs 54 bits.
HARD = [(0.3, 1, 0), (0.4999312185354346, 1, 0), (6.527284949458929e-262, 3, 0),
        (2.1623960159570016e-171, 3, 0)]


def _rational_cases(count, seed):
    rng = random.Random(seed)
    ps = [0.5, 0.3, 0.1, 0.01, 0.001, 0.999, 0.7, 0.95, 1e-300, 5e-324, 1 - 2.0**-53, 0.0, 1.0]
    out = set(HARD)
    while len(out) < count:
        n = rng.randint(1, 300)
        p = rng.choice(ps) if rng.random() < 0.6 else rng.random()
        out.add((p, n, rng.randint(0, n) if rng.random() < 0.7 else rng.choice((0, 1, n - 1, n))))
    return sorted(out)


def _relative(a, b):
    """Relative difference of two values of the same quantity (mpf, or None for a log of 0)."""
    if a is None or b is None or a == 0 or b == 0:
        return mpf(0) if a == b else mpf(1)
    return abs(a - b) / abs(b)


def _validate_sum(case):
    import tail_reference as ref
    p, n, x = case
    got, got_doubles, dps = rounded(lambda dps: tails(p, n, x, dps), p, n, x)
    check_identity(got, p, n, x)
    want, want_doubles, _ = rounded(lambda dps: ref.fine_tails(p, n, x, dps), p, n, x)
    return (case, max(_relative(g, w) for g, w in zip(got, want)),
            got_doubles[:4] == want_doubles, dps > QUAD_DPS)


def _exact_references(p, n, x):
    """Tails for 0 < p < 1 from the exact rationals at 4000 bits; a tail above 1/2 has its
    logarithm from log1p of minus its exact complement."""
    lower, upper, pmf = exact_tails(p, n, x)
    with mp.workprec(4000):
        def value(f):
            return mpf(f.numerator) / f.denominator

        def log_of(f, complement):
            if f == 0:
                return None
            return mp.log(value(f)) if f <= Fraction(1, 2) else mp.log1p(-value(complement))

        return (Tails(value(lower), value(upper), log_of(lower, upper - pmf),
                      log_of(upper, lower - pmf), value(pmf), log_of(pmf, 1 - pmf)),
                (lower, upper, pmf))


def _validate_exact(case):
    p, n, x = case
    got, got_doubles, dps = rounded(lambda dps: tails(p, n, x, dps), p, n, x)
    check_identity(got, p, n, x)
    want, exact = _exact_references(p, n, x)
    same = (all(got_doubles[i] == _nearest_of_fraction(f) for i, f in zip((0, 1, 4), exact)) and
            all(got_doubles[i] == (None if want[i] is None else nearest_double(want[i]))
                for i in (2, 3, 5)))
    return case, max(_relative(g, w) for g, w in zip(got, want)), same, dps > QUAD_DPS


def validate(jobs):
    import time
    start = time.time()
    print('nearest_double: %d values agree with float()' % check_nearest_double())
    sums, exact = _validation_cases(1000, 29), _rational_cases(500, 30)
    with multiprocessing.Pool(jobs) as pool:
        results = [('sum', r) for r in pool.imap_unordered(_validate_sum, sums)]
        results += [('exact', r) for r in pool.imap_unordered(_validate_exact, exact)]
    for method in ('sum', 'exact'):
        rows = [r for m, r in results if m == method]
        case, worst, _, _ = max(rows, key=lambda r: r[1])
        print('%s: %d requests, worst relative disagreement %s at p = %r, n = %d, x = %d; '
              'nearest doubles differ in %d; %d needed more than %d digits to decide' %
              (method, len(rows), mp.nstr(worst, 2), *case, sum(not r[2] for r in rows),
               sum(r[3] for r in rows), QUAD_DPS))
    print('%.0f s' % (time.time() - start))


def self_test():
    """nearest_double, and a few requests against the exact rationals, the hard ones among
    them."""
    print('nearest_double: %d values agree with float()' % check_nearest_double(2000))
    for case in [(0.3, 200, 60), (1e-300, 20, 1), (0.999, 300, 299), (0.5, 1, 0)] + HARD:
        _, worst, same, _ = _validate_exact(case)
        assert worst < mpf(10)**-50 and same, case
    print('tails agree with the exact rationals')


if __name__ == '__main__':
    sys.dont_write_bytecode = True
    if sys.argv[1:] == ['--validate']:
        validate(int(os.environ.get('PELLMORA_JOBS', '4')))
    elif sys.argv[1:] == ['--self-test']:
        self_test()
    else:
        sys.exit('usage: tail_integral.py --validate | --self-test')
