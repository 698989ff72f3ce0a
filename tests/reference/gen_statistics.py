#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# References for ranges Prob(a <= Sn <= b), quantiles (the smallest X with Prob(Sn <= X) >= q,
# decided exactly against the double q) and exact (Clopper-Pearson) intervals for p, for n from
# 1 to 2^53 - 1: the centre, the far tails and the ends of the support, short ranges far out,
# q at a tail's own value and its neighbouring doubles, and levels from 1e-6 to 1 - 2^-40.
# Lines, tab-separated, the doubles in hexadecimal and as a text that reads back as them:
#   range     p-hex p-text n a b Prob(a <= Sn <= b) log-of-it
#   quantile  p-hex p-text n q-hex q-text X Prob(Sn <= X) Prob(Sn <= X - 1) Prob(Sn > X)
#             Prob(Sn >= X)
#   interval  n x level-hex level-text L U
# the values to 25 digits (-inf for the logarithm of 0; Prob(Sn <= -1) is 0). A quantile's
# complements keep its digits where q is near 1.
# Up to n = 1100 the tails are exact rationals (p is one), so every quantile is decided
# exactly; above, the regularized incomplete beta function is integrated by tanh-sinh
# quadrature at 50 digits plus those of n, a range of up to 200,000 terms is summed term by
# term, and a quantile whose tail lies within 1e-40 of q is refused unless the tail is
# known to equal it (p = 1/2 at the median of an odd n). The bounds of an interval are the
# roots of that integral by Newton's method. Before writing, the integral is checked against
# the pmf sums of tail_reference.py and the bounds against their closed forms for x = 1 and
# x = n - 1.
# Rerun from this folder:  /usr/bin/python3 gen_statistics.py > statistics.txt
# Needs Debian's python3-mpmath. Deterministic (fixed seed, results kept in case order); a few
# minutes on PELLMORA_JOBS processes (default 4).

import math
import multiprocessing
import os
import random
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

sys.dont_write_bytecode = True

import tail_reference as ref  # noqa: E402

SEED = 31
N_MAX = 2**53 - 1
EXACT_N = 1100
SUMMED_TERMS = 200_000
# A quantile's tail this close to q, relatively, is beyond what the integral can decide.
UNDECIDED = mpf(10) ** -40
DIGITS = 50

# ---------------------------------------------------------------------------------------------
# Exact rational tails for small n.


def exact_pmf(p, n):
    """The pmf of Sn as integer numerators over the common denominator d^n, p = m / d."""
    m, d = Fraction(p).as_integer_ratio()
    if m == 0:
        return [d**n] + [0] * n, d**n
    if m == d:
        return [0] * n + [1], 1
    terms = [(d - m)**n]
    for k in range(n):
        terms.append(terms[-1] * ((n - k) * m) // ((k + 1) * (d - m)))
    return terms, d**n


class ExactTails:
    def __init__(self, p, n):
        self.terms, self.den = exact_pmf(p, n)
        self.lower = []
        s = 0
        for t in self.terms:
            s += t
            self.lower.append(s)

    def lower_tail(self, x):
        return Fraction(self.lower[x], self.den) if x >= 0 else Fraction(0)

    def range(self, a, b):
        return Fraction(self.lower[b] - (self.lower[a - 1] if a > 0 else 0), self.den)


def fraction_mpf(f):
    return mpf(f.numerator) / f.denominator

# ---------------------------------------------------------------------------------------------
# The regularized incomplete beta function by quadrature, for large n.


def _work_dps(n):
    return DIGITS + len(str(n)) + 15


def _integral(alpha, beta, lo, hi):
    """(log of the maximum, integral of exp(F - max)) for F(s) = alpha log s + beta log(1 - s)
    over [lo, hi] within [0, 1], alpha and beta >= 0, at the working precision. The pieces
    run outward from the maximum at scales of its width until the integrand has fallen by
    e^-(digits + 20) ln 10."""
    A, B = mpf(alpha), mpf(beta)

    def F(s):
        v = mpf(0)
        if alpha:
            v += A * mp.log(s)
        if beta:
            v += B * mp.log1p(-s)
        return v

    if alpha + beta == 0:
        return mpf(0), hi - lo
    # The maximum over [lo, hi]; it is 0 only for alpha = 0 and 1 only for beta = 0.
    top = A / (A + B)
    m = min(max(top, lo), hi)
    d2 = (A / m**2 if alpha else 0) + (B / (1 - m)**2 if beta else 0)
    width = 1 / mp.sqrt(d2) if d2 > 0 else hi - lo
    if m in (lo, hi) and m != top:
        d1 = abs((A / m if alpha else 0) - (B / (1 - m) if beta else 0))
        if d1 > 0:
            width = min(width, 1 / d1)
    fm = F(m)
    cut = (DIGITS + 20) * mp.log(10)
    points = [m]
    for end, sign in ((hi, 1), (lo, -1)):
        step = width / 4
        while True:
            s = m + sign * step
            if (sign > 0 and s >= end) or (sign < 0 and s <= end):
                if end != m:
                    points.append(end)
                break
            points.append(s)
            if fm - F(s) > cut:
                break
            step *= 2
    points = sorted(set(points))

    def f(s):
        if (s == 0 and alpha) or (s == 1 and beta):
            return mpf(0)
        return mp.exp(F(s) - fm)

    value, error = mp.quad(f, points, error=True)
    assert error <= value * mpf(10) ** -(DIGITS + 5), (alpha, beta, lo, hi, error, value)
    return fm, value


def _log_beta(alpha, beta):
    return mp.loggamma(alpha + 1) + mp.loggamma(beta + 1) - mp.loggamma(alpha + beta + 2)


def beta_below(t, a, b):
    """I_t(a, b) for integers a, b >= 1, at the working precision."""
    fm, value = _integral(a - 1, b - 1, mpf(0), t)
    return mp.exp(fm - _log_beta(a - 1, b - 1)) * value


def upper_tail(p, n, x):
    """Prob(Sn >= x) = I_p(x, n - x + 1) by quadrature, as mpf at DIGITS."""
    if x <= 0:
        return mpf(1)
    if p == 0.0:
        return mpf(0)
    if p == 1.0:
        return mpf(1)
    with mp.workdps(_work_dps(n)):
        return +beta_below(mpf(p), x, n - x + 1)


def lower_tail(p, n, x):
    """Prob(Sn <= x) = integral over [p, 1] of s^x (1 - s)^(n - x - 1), normalized, so that
    1 - p is never formed."""
    if x >= n:
        return mpf(1)
    if x < 0:
        return mpf(0)
    if p == 0.0:
        return mpf(1)
    if p == 1.0:
        return mpf(0)
    with mp.workdps(_work_dps(n)):
        fm, value = _integral(x, n - x - 1, mpf(p), mpf(1))
        return +(mp.exp(fm - _log_beta(x, n - x - 1)) * value)


def tails(p, n, x):
    """(Prob(Sn <= x), Prob(Sn >= x + 1)): the smaller by quadrature, the other its
    complement, so that the two sum to 1 exactly."""
    if x >= n:
        return mpf(1), mpf(0)
    if x < 0:
        return mpf(0), mpf(1)
    mean = (n + 1) * p
    if x + 1 >= mean:
        up = upper_tail(p, n, x + 1)
        return 1 - up, up
    low = lower_tail(p, n, x)
    return low, 1 - low


def log_pmf(p, n, k):
    if p == 0.0:
        return mpf(0) if k == 0 else None
    if p == 1.0:
        return mpf(0) if k == n else None
    with mp.workdps(_work_dps(n)):
        P = mpf(p)
        return +(mp.loggamma(n + 1) - mp.loggamma(k + 1) - mp.loggamma(n - k + 1) +
                 k * mp.log(P) + (n - k) * mp.log1p(-P))


def pmf_sum(p, n, a, b):
    """The pmf summed from a to b, term by term from the largest."""
    with mp.workdps(_work_dps(n)):
        P = mpf(p)
        ratio = P / (1 - P)
        mode = min(b, max(a, math.floor((n + 1) * p)))
        start = mp.exp(log_pmf(p, n, mode))
        total, t = start, start
        for k in range(mode + 1, b + 1):
            t = t * ratio * (n - k + 1) / k
            total += t
        t = start
        for k in range(mode - 1, a - 1, -1):
            t = t / ratio * (k + 1) / (n - k)
            total += t
        return +total


def range_probability(p, n, a, b, summed=SUMMED_TERMS):
    if p == 0.0:
        return mpf(1 if a == 0 else 0)
    if p == 1.0:
        return mpf(1 if b == n else 0)
    if b - a < summed:
        return pmf_sum(p, n, a, b)
    with mp.workdps(_work_dps(n) + 20):
        if a == 0:
            return +tails(p, n, b)[0]
        if b == n:
            return +tails(p, n, a - 1)[1]
        mean = (n + 1) * p
        if a >= mean:
            return +(upper_tail(p, n, a) - upper_tail(p, n, b + 1))
        if b + 1 <= mean:
            return +(lower_tail(p, n, b) - lower_tail(p, n, a - 1))
        return +(1 - lower_tail(p, n, a - 1) - upper_tail(p, n, b + 1))

# ---------------------------------------------------------------------------------------------
# Quantiles.


def quantile_exact(p, n, q, exact):
    """X with Prob(Sn <= X - 1) < q <= Prob(Sn <= X), the tails exact."""
    qf = Fraction(q)
    if qf == 0:
        return 0
    lo, hi = 0, n
    while lo < hi:
        mid = (lo + hi) // 2
        if exact.lower_tail(mid) >= qf:
            hi = mid
        else:
            lo = mid + 1
    return lo


def normal_quantile(q):
    """The standard normal quantile, roughly: far out by Abramowitz and Stegun 26.2.23."""
    if 1e-10 < q < 1 - 1e-10:
        return float(mp.sqrt(2) * mp.erfinv(2 * mpf(q) - 1))
    t = math.sqrt(-2 * math.log(min(q, 1 - q)))
    z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (
        1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t**3)
    return -z if q < 0.5 else z


def quantile_guess(p, n, q):
    """A start for the search, from the normal approximation with the skew's correction."""
    mean, sd = n * p, math.sqrt(n * p * (1 - p))
    if sd < 10:
        return 0
    z = normal_quantile(min(max(q, 1e-300), 1 - 1e-16))
    skew = (1 - 2 * p) / sd if sd > 0 else 0.0
    guess = mean + sd * (z + skew * (z * z - 1) / 6) - 0.5
    return min(n, max(0, round(guess)))


def quantile_large(p, n, q):
    """X and its tails Prob(Sn <= X), Prob(Sn <= X - 1) and their complements, from the
    tails of the quadrature."""
    if p == 0.0:
        return 0, mpf(1), mpf(0), mpf(0), mpf(1)
    if p == 1.0:
        return (n, mpf(1), mpf(0), mpf(0), mpf(1)) if q > 0 else (0, mpf(0), mpf(0), mpf(1), mpf(1))
    if q == 0.0:
        low, over = tails(p, n, 0)
        return 0, low, mpf(0), over, mpf(1)
    if p == 0.5 and n % 2 == 1 and q == 0.5:
        # The one tail known to equal a double exactly at this size: the median's, by symmetry.
        x = (n - 1) // 2
        point = mp.exp(log_pmf(p, n, x))
        return x, mpf('0.5'), mpf('0.5') - point, mpf('0.5'), mpf('0.5') + point
    if q == 1.0:
        below, over = tails(p, n, n - 1)
        return n, mpf(1), below, mpf(0), over
    Q = mpf(q)
    x = quantile_guess(p, n, q)
    # The answer lies in (below, above]: F(below) < q <= F(above). Newton's method on F over
    # the counts narrows that to 64 counts, and then the pmf is added up from below: adding
    # keeps the digits that subtracting down a tail would lose.
    below, above = -1, n
    below_tail = mpf(0)
    with mp.workdps(_work_dps(n) + 10):
        while above - below > 64:
            low = tails(p, n, x)[0]
            if low >= Q:
                above = x
            else:
                below, below_tail = x, low
            # d log F / dx is about pmf(x) / F(x), and d log(1 - F) / dx about
            # -pmf(x) / (1 - F(x)) where F is near 1; a bisection where that gives nothing.
            point = mp.exp(log_pmf(p, n, x))
            step = None
            if 0 < low < mpf('0.5'):
                step = (mp.log(Q) - mp.log(low)) * low / point
            elif mpf('0.5') <= low < 1 and Q < 1:
                step = -(mp.log1p(-Q) - mp.log1p(-low)) * (1 - low) / point
            new = None
            if step is not None and mp.isfinite(step) and abs(step) < 2 * n:
                # Near the answer, a step past it closes the bracket from the other side.
                step = int(mp.nint(step))
                new = x + (step if abs(step) > 32 else 40 if low < Q else -40)
            if new is None or not below < new < above:
                new = (below + above) // 2
            x = new
        P = mpf(p)
        ratio = P / (1 - P)
        x = below + 1
        point = mp.exp(log_pmf(p, n, x))
        low = below_tail + point
        while low < Q:
            x += 1
            point = point * (n - x + 1) * ratio / x
            low += point
    # The tails written come each from its own integral, the smaller side directly, so that
    # the complements keep their digits.
    low, over = tails(p, n, x)
    below, over_below = tails(p, n, x - 1)
    for tail in (low, below):
        if abs(tail - Q) <= UNDECIDED * Q:
            raise AssertionError(('undecided', p, n, q, x, tail))
    return x, low, below, over, over_below

# ---------------------------------------------------------------------------------------------
# Intervals.


def solve_beta(a, b, target, guess):
    """t with I_t(a, b) = target, by Newton's method on log I over log t, kept within a
    bracket that halves (in the logarithm near 0) where a step would leave it."""
    lo, hi = mpf(0), mpf(1)
    t = mpf(guess)
    log_target = mp.log(target)
    log_b = _log_beta(a - 1, b - 1)
    for _ in range(200):
        if not (lo < t < hi):
            t = mp.sqrt(lo * hi) if lo > 0 and hi / lo > 16 else (lo + hi) / 2
        fm, value = _integral(a - 1, b - 1, mpf(0), t)
        log_i = fm - log_b + mp.log(value)
        g = log_i - log_target
        if g < 0:
            lo = t
        else:
            hi = t
        # d log I / d log t = t^a (1 - t)^(b - 1) / (B I)
        log_slope = (a * mp.log(t) + (b - 1) * mp.log1p(-t)) - log_b - log_i
        step = -g / mp.exp(log_slope)
        step = max(min(step, mpf(2)), mpf(-2))
        new = t * mp.exp(step)
        if abs(new - t) <= t * mpf(10) ** -(DIGITS + 2):
            return new
        t = new
    raise AssertionError(('no convergence', a, b, target))


def interval(n, x, level):
    """(L, U) as mpf at DIGITS: L solves I_L(x, n - x + 1) = alpha / 2 and U solves
    I_(1 - U)(n - x, x + 1) = alpha / 2, so that neither 1 - U nor 1 - L is formed where it
    would lose digits."""
    with mp.workdps(_work_dps(n) + 10):
        half = (1 - mpf(level)) / 2
        if x == 0:
            lower = mpf(0)
        elif x == n:
            lower = mp.exp(mp.log(half) / n)
        else:
            lower = solve_beta(x, n - x + 1, half, beta_guess(x, n - x + 1, half))
        if x == n:
            upper = mpf(1)
        elif x == 0:
            upper = -mp.expm1(mp.log(half) / n)
        else:
            upper = 1 - solve_beta(n - x, x + 1, half, beta_guess(n - x, x + 1, half))
        return +lower, +upper


def beta_guess(a, b, target):
    """A start for I_t(a, b) = target: the normal approximation, or for a small a the
    first term of the series, t^a / (a B(a, b))."""
    mean = a / (a + b)
    sd = math.sqrt(a * b / ((a + b)**2 * (a + b + 1)))
    z = normal_quantile(max(float(target), 1e-300))
    guess = mean + z * sd
    if guess <= mean / 4:
        log_t = (float(mp.log(target)) + math.log(a) + float(_log_beta(a - 1, b - 1))) / a
        guess = math.exp(max(log_t, -700))
    return min(max(guess, 1e-300), 1 - 1e-16)

# ---------------------------------------------------------------------------------------------
# The cases.


def pick_p(rng):
    kind = rng.random()
    if kind < 0.3:
        return rng.random()
    if kind < 0.45:
        return 10**rng.uniform(-12, -1)
    if kind < 0.55:
        return 1 - 10**rng.uniform(-12, -1)
    if kind < 0.65:
        return 0.5
    return rng.choice((0.3, 0.1, 0.01, 0.9, 0.99, 0.25, 1 / 3, 1e-6))


def pick_n(rng, small):
    if small:
        return rng.choice((1, 2, 3, 5, 10, 20, 50, 100, 300, 1029, 1030, 1100))
    if rng.random() < 0.3:
        return rng.choice((1031, 10**5, 2**31 - 1, 2**31, 10**12, 10**15, N_MAX - 1, N_MAX))
    return round(math.exp(rng.uniform(math.log(1031), math.log(N_MAX))))


def clamp(v, n):
    return min(n, max(0, round(v)))


def pick_range(rng, p, n):
    mean, sd = n * p, math.sqrt(n * p * (1 - p))
    kind = rng.random()
    if kind < 0.25:  # a short range at the mean
        a = clamp(mean + rng.uniform(-2, 2) * sd, n)
        b = a + rng.randint(0, 20)
    elif kind < 0.5:  # a short range far in a tail, which the two tails would cancel
        side = rng.choice((-1, 1))
        a = clamp(mean + side * rng.uniform(3, 40) * sd, n)
        b = a + rng.choice((0, 1, 2, 10, 100))
    elif kind < 0.65:  # across the mean
        a = clamp(mean - rng.uniform(0, 8) * sd, n)
        b = clamp(mean + rng.uniform(0, 8) * sd, n)
    elif kind < 0.8:  # wide, in a tail
        side = rng.choice((-1, 1))
        ends = sorted((mean + side * rng.uniform(1, 10) * sd, mean + side * rng.uniform(1, 10) * sd))
        a, b = clamp(ends[0], n), clamp(ends[1], n)
    elif kind < 0.9:  # from 0 or up to n
        c = clamp(mean + rng.uniform(-5, 5) * sd, n)
        a, b = (0, c) if rng.random() < 0.5 else (c, n)
    else:
        a, b = sorted((rng.randint(0, n), rng.randint(0, n)))
    return min(a, n), min(max(a, b), n)


def range_cases(rng):
    cases = [(0.5, 10, 3, 7), (0.5, N_MAX, 0, (N_MAX - 1) // 2), (0.5, N_MAX, 0, N_MAX),
             (0.0, 10, 0, 3), (1.0, 10, 3, 10), (0.5, N_MAX, (N_MAX - 1) // 2, (N_MAX + 1) // 2)]
    # The largest n at the mean and far out, a range of one term to a wide one.
    sd = math.sqrt(N_MAX) / 2
    for t in (0, 5, 20, 38, 39, 60):
        a = (N_MAX - 1) // 2 + round(t * sd)
        for width in (0, 1, 10, 10**6):
            cases.append((0.5, N_MAX, a, a + width))
    while len(cases) < 420:
        small = rng.random() < 0.35
        p = pick_p(rng)
        n = pick_n(rng, small)
        cases.append((p, n) + pick_range(rng, p, n))
    return cases


def tail_value_q(p, n, x, exact):
    """q at the tail Prob(Sn <= x) rounded to a double, or one of its neighbours."""
    tail = exact.lower_tail(x) if exact else tails(p, n, x)[0]
    return float(tail) if exact else float(mpmath.nstr(tail, 30))


def quantile_cases(rng):
    cases = [(0.5, 10, 0.623046875), (0.5, 10, math.nextafter(0.623046875, 1)),
             (0.5, 10, 0.0), (0.5, 10, 1.0), (0.5, 10, 5e-324), (0.5, 100, 0.95),
             (0.5, N_MAX, 0.5), (0.5, N_MAX, math.nextafter(0.5, 1)),
             (0.5, N_MAX, math.nextafter(0.5, 0)), (0.3, N_MAX, 0.95), (1e-15, N_MAX, 0.5),
             (0.0, 10, 0.5), (1.0, 10, 0.5), (1.0, N_MAX, 0.5), (0.0, N_MAX, 1.0)]
    while len(cases) < 380:
        small = rng.random() < 0.4
        p = pick_p(rng)
        n = pick_n(rng, small)
        kind = rng.random()
        if kind < 0.35:
            # A tail's own value and the doubles beside it.
            mean, sd = n * p, math.sqrt(n * p * (1 - p))
            x = clamp(mean + rng.uniform(-6, 6) * sd, n)
            q = tail_value_q(p, n, x, ExactTails(p, n) if n <= EXACT_N else None)
            for _ in range(rng.choice((0, 0, 1, 2))):
                q = math.nextafter(q, rng.choice((0, 1)))
        elif kind < 0.6:
            q = rng.random()
        elif kind < 0.75:
            q = 10**rng.uniform(-300, -1)
        elif kind < 0.9:
            q = 1 - 10**rng.uniform(-16, -1)
        else:
            q = rng.choice((0.0, 1.0, 5e-324, 1 - 2**-53, 0.5, 0.05, 0.95))
        cases.append((p, n, q))
    return cases


def interval_cases(rng):
    levels = (0.95, 0.99, 0.9, 0.5, 0.999999, 1 - 2**-40, 0.1, 1e-6)
    cases = [(100, 7, 0.95), (10, 0, 0.95), (10, 10, 0.95), (N_MAX, 0, 0.95), (N_MAX, 1, 0.95),
             (N_MAX, N_MAX // 2, 0.95), (N_MAX, N_MAX - 1, 0.99), (N_MAX, N_MAX, 0.95)]
    while len(cases) < 260:
        n = pick_n(rng, rng.random() < 0.3)
        kind = rng.random()
        if kind < 0.3:
            x = rng.choice((0, 1, 2, n - 1, n))
        elif kind < 0.5:
            x = rng.randint(0, min(n, 50))
        elif kind < 0.8:
            x = clamp(n * rng.random(), n)
        else:
            x = clamp(n * 10**rng.uniform(-10, 0), n)
        cases.append((n, min(max(x, 0), n), rng.choice(levels)))
    return cases

# ---------------------------------------------------------------------------------------------


def text(v):
    if v is None:
        return '-inf'
    return ref.ref_text(v)


def range_log_text(p, n, a, b, value, exact):
    """log Prob(a <= Sn <= b): above 1/2 as log1p of minus the two tails outside the range,
    each taken directly, so that a range within 10^-50 of 1 keeps the digits of its log."""
    if value == 0:
        return '-inf'
    if value <= 0.5:
        return ref.ref_text(mp.log(value))
    if exact is not None:
        outside = fraction_mpf(1 - exact.range(a, b))
    else:
        outside = ((lower_tail(p, n, a - 1) if a > 0 else mpf(0)) +
                   (upper_tail(p, n, b + 1) if b < n else mpf(0)))
    return ref.ref_text(mp.log1p(-outside))


def compute(item):
    kind, case = item
    mp.dps = DIGITS
    if kind == 'range':
        p, n, a, b = case
        exact = ExactTails(p, n) if n <= EXACT_N else None
        if exact is not None:
            value = fraction_mpf(exact.range(a, b))
        else:
            value = range_probability(p, n, a, b)
        return '\t'.join(['range', p.hex(), repr(p), str(n), str(a), str(b), text(value),
                          range_log_text(p, n, a, b, value, exact)])
    if kind == 'quantile':
        p, n, q = case
        if n <= EXACT_N:
            exact = ExactTails(p, n)
            x = quantile_exact(p, n, q, exact)
            low, below = exact.lower_tail(x), exact.lower_tail(x - 1)
            assert below < Fraction(q) <= low or (q == 0 and x == 0)
            values = [fraction_mpf(v) for v in (low, below, 1 - low, 1 - below)]
        else:
            x, *values = quantile_large(p, n, q)
        return '\t'.join(['quantile', p.hex(), repr(p), str(n), q.hex(), repr(q), str(x)] +
                         [text(v) for v in values])
    n, x, level = case
    lower, upper = interval(n, x, level)
    return '\t'.join(['interval', str(n), str(x), level.hex(), repr(level), text(lower),
                      text(upper)])


def self_check():
    """The integral against the pmf sums and the exact tails, the quantiles of the integral
    against the exact ones, and the bounds against their closed forms."""
    mp.dps = DIGITS
    for p, n in ((0.3, 1000), (0.01, 1100), (0.5, 1099)):
        exact = ExactTails(p, n)
        mean, sd = n * p, math.sqrt(n * p * (1 - p))
        for a, b in ((0, round(mean)), (round(mean - 3 * sd), round(mean + sd)),
                     (round(mean + 4 * sd), round(mean + 9 * sd)), (round(mean - sd), n)):
            for summed in (0, SUMMED_TERMS):
                mine = range_probability(p, n, a, b, summed)
                theirs = fraction_mpf(exact.range(a, b))
                assert abs(mine - theirs) <= mpf(10) ** -45 * theirs, (p, n, a, b, summed)
        for x in (0, round(mean - 5 * sd), round(mean), round(mean + 2 * sd), n - 1):
            q = float(exact.lower_tail(x))
            for near in (q, math.nextafter(q, 0), math.nextafter(q, 1)):
                if 0 < near <= 1:
                    x_mine = quantile_large(p, n, near)[0]
                    assert x_mine == quantile_exact(p, n, near, exact), (p, n, near, x_mine)
    for p, n, x in ((0.3, 10**5, 30100), (0.5, 10**6, 500000), (1e-3, 10**7, 9000),
                    (0.9, 2 * 10**6, 1801000), (0.5, 10**6, 502000)):
        low, up = ref.tails(p, n, x)
        for mine, theirs in ((tails(p, n, x)[0], low), (upper_tail(p, n, x), up)):
            assert abs(mine - theirs) <= mpf(10) ** -38 * theirs, (p, n, x, mine, theirs)
        assert abs(pmf_sum(p, n, x, x + 20) - (up - ref.tails(p, n, x + 21)[1])) \
            <= mpf(10) ** -38 * up
    for n, level in ((1031, 0.95), (10**9, 0.99), (N_MAX, 0.5)):
        with mp.workdps(_work_dps(n) + 10):
            half = (1 - mpf(level)) / 2
            one = -mp.expm1(mp.log1p(-half) / n)  # x = 1: 1 - (1 - L)^n = alpha / 2
            last = mp.exp(mp.log1p(-half) / n)  # x = n - 1: 1 - U^n = alpha / 2
        for mine, closed in ((interval(n, 1, level)[0], one), (interval(n, n - 1, level)[1], last)):
            assert abs(mine - closed) <= mpf(10) ** -45 * closed, (n, level, mine, closed)


def main():
    self_check()
    rng = random.Random(SEED)
    items = [('range', c) for c in range_cases(rng)]
    items += [('quantile', c) for c in quantile_cases(rng)]
    items += [('interval', c) for c in interval_cases(rng)]
    with multiprocessing.Pool(int(os.environ.get('PELLMORA_JOBS', '4'))) as pool:
        rows = pool.map(compute, items, chunksize=4)
    print('# Ranges, quantiles and exact intervals for p, 25 digits; made by gen_statistics.py, '
          'do not edit.')
    print('# range     p-hex p-text n a b Prob(a <= Sn <= b) log-of-it')
    print('# quantile  p-hex p-text n q-hex q-text X Prob(Sn <= X) Prob(Sn <= X - 1) '
          'Prob(Sn > X) Prob(Sn >= X)')
    print('# interval  n x level-hex level-text L U')
    for row in rows:
        print(row)


if __name__ == '__main__':
    main()
