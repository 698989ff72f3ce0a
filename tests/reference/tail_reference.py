# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Shared by the generators in this folder: binomial tails in high precision and the
# report writers, written independently of the engine and of the C++ writers.
# Not run by itself; see gen_engine_table.py and gen_sweep.py.

import math
from decimal import ROUND_HALF_UP, Decimal

import mpmath
from mpmath import mp, mpf

mp.dps = 50
# Relative size of the neglected rest of a tail; far below the 25 digits written.
_REST = mpf(10) ** -40
# The start term goes through log-gamma of numbers up to 2^31, so its logarithm
# needs about 11 digits more than the result.
_START_DPS = 75


def log_pmf(p, n, k):
    """Natural log of the binomial pmf in double precision, for choosing x only."""
    if p == 0.0:
        return 0.0 if k == 0 else -math.inf
    if p == 1.0:
        return 0.0 if k == n else -math.inf
    return (math.lgamma(n + 1) - math.lgamma(k + 1) - math.lgamma(n - k + 1) +
            k * math.log(p) + (n - k) * math.log1p(-p))


def _start_term(P, n, k, start_dps=_START_DPS):
    with mp.workdps(start_dps):
        lp = (mp.loggamma(n + 1) - mp.loggamma(k + 1) - mp.loggamma(n - k + 1) +
              k * mp.log(P) + (n - k) * mp.log1p(-P))
        return +mp.exp(lp)


def _sum_down(t, k, n, q_over_p, rest):
    """Sum of pmf(j) for j = k, k-1, ..., 0 given t = pmf(k); the terms must not rise."""
    s = mpf(0)
    while True:
        s += t
        if k == 0:
            return s
        rho = q_over_p * k / (n - k + 1)  # pmf(k-1) / pmf(k), falling with k
        t = t * rho
        k -= 1
        if rho < 1 and t / (1 - rho) < rest * s:
            return s + t


def _sum_up(t, k, n, p_over_q, rest):
    """Sum of pmf(j) for j = k, k+1, ..., n given t = pmf(k); the terms must not rise."""
    s = mpf(0)
    while True:
        s += t
        if k == n:
            return s
        rho = p_over_q * (n - k) / (k + 1)  # pmf(k+1) / pmf(k), falling as k grows
        t = t * rho
        k += 1
        if rho < 1 and t / (1 - rho) < rest * s:
            return s + t


def tails(p, n, x, rest=_REST, start_dps=_START_DPS):
    """(Prob(Sn <= x), Prob(Sn >= x)) as mpf for the double p, by summing the pmf until the
    rest is below rest times the sum; the first term at start_dps digits.

    Each side of x is summed directly where its terms fall away from x; a side whose
    terms would first rise is taken as the complement, which is then at least about 1/2
    (x lies beyond the median), so nothing cancels."""
    if p == 0.0:
        return mpf(1), mpf(1 if x == 0 else 0)
    if p == 1.0:
        return mpf(1 if x == n else 0), mpf(1)
    P = mpf(p)  # exact
    Q = 1 - P
    pmf_x = _start_term(P, n, x, start_dps)
    mode = (n + 1) * P  # pmf(k) >= pmf(k-1) exactly when k <= mode
    below = above = None
    if x == 0:
        below = mpf(0)
    elif x - 1 <= mode:
        below = _sum_down(pmf_x * (Q / P) * x / (n - x + 1), x - 1, n, Q / P, rest)
    if x == n:
        above = mpf(0)
    elif x + 1 >= mode - 1:
        above = _sum_up(pmf_x * (P / Q) * (n - x) / (x + 1), x + 1, n, P / Q, rest)
    if below is None:
        below = 1 - pmf_x - above
    elif above is None:
        above = 1 - pmf_x - below
    else:
        total = below + pmf_x + above
        assert abs(total - 1) < mpf(10) ** -35, (p, n, x, total)
    return below + pmf_x, above + pmf_x


def fine_tails(p, n, x, dps=60):
    """(Prob(Sn <= x), Prob(Sn >= x), their logarithms) to about dps digits, for references of
    45; a logarithm of 0 is None. The rest is below 10^-dps of the sum, and 10 more digits
    carry the rounding of up to 10^7 terms. A tail above 1/2 has its logarithm from log1p of
    minus the complement on the other side of x, summed directly, so that it keeps its
    digits however close to 1."""
    rest, start_dps = mpf(10) ** -dps, dps + 35
    with mp.workdps(dps + 10):
        lower, upper = tails(p, n, x, rest, start_dps)

        def log_of(tail, other_side):
            if tail == 0:
                return None
            if tail <= mpf('0.5'):
                return mp.log(tail)
            return mp.log1p(-other_side())

        log_lower = (mpf(0) if x == n else
                     log_of(lower, lambda: tails(p, n, x + 1, rest, start_dps)[1]))
        log_upper = (mpf(0) if x == 0 else
                     log_of(upper, lambda: tails(p, n, x - 1, rest, start_dps)[0]))
        return lower, upper, log_lower, log_upper


def _falling_terms(p, n, x, step, drop):
    """About how many terms from x on, in the direction step, the pmf takes to fall by e^-drop."""
    top = log_pmf(p, n, x)
    end = 0 if step < 0 else n
    if log_pmf(p, n, end) > top - drop:
        return abs(end - x) + 1
    near, far = 0, 1  # the drop lies between near and far steps
    while log_pmf(p, n, x + step * far) > top - drop:
        near, far = far, min(2 * far, abs(end - x))
    while far - near > 1:
        mid = (near + far) // 2
        if log_pmf(p, n, x + step * mid) > top - drop:
            near = mid
        else:
            far = mid
    return far


def fine_tails_terms(p, n, x):
    """About how many terms fine_tails(p, n, x) sums, from the double-precision pmf."""
    if p in (0.0, 1.0):
        return 0
    mode = (n + 1) * p
    one_call = ((_falling_terms(p, n, x, -1, 150) if 0 < x and x - 1 <= mode else 0) +
                (_falling_terms(p, n, x, 1, 150) if x < n and x + 1 >= mode - 1 else 0))
    return 3 * one_call  # and the neighbours for a logarithm near 1


def smaller_tail_hypergeometric(p, n, x):
    """(which, value): the smaller of the two tails as tails() gives them ('lower' or 'upper'),
    computed independently for 0 < p < 1 and 0 < x < n by the regularized incomplete beta
    function in its convergent form I_z(a, b) = z^a (1 - z)^b / (a B(a, b)) 2F1(a + b, 1;
    a + 1; z) at 60 digits: Prob(Sn >= x) = I_p(x, n - x + 1) where x >= (n + 1) p, else
    Prob(Sn <= x) = I_q(n - x, x + 1). There the series' terms fall by the factor
    z (a + b) / (a + 1) < 1, slowly near the mean; mpmath's betainc does not converge for n
    near 2^31. None where it has not converged within 100,000 terms and 1000 bits."""
    def beta_inc(z, a, b):
        log_front = (a * mp.log(z) + b * mp.log1p(-z) - mp.log(a) -
                     (mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)))
        return mp.exp(log_front) * mp.hyp2f1(a + b, 1, a + 1, z, maxterms=10**5, maxprec=1000)

    with mp.workdps(60):
        P = mpf(p)
        try:
            if x >= (n + 1) * P:
                return 'upper', +beta_inc(P, mpf(x), mpf(n - x + 1))
            return 'lower', +beta_inc(1 - P, mpf(n - x), mpf(x + 1))
        except (mpmath.libmp.NoConvergence, ValueError):  # over the term or precision cap
            return None


def ref_text(v):
    """25 significant digits, enough to pin the double and measure its error."""
    return mpmath.nstr(v, 25, min_fixed=1, max_fixed=0)


def _digits15(value):
    """(15 significant digits, decimal exponent of the first) of a positive double."""
    text = '%.14e' % value  # correctly rounded from the exact binary value
    mantissa, exponent = text.split('e')
    return mantissa.replace('.', ''), int(exponent)


def write_general(value):
    if value == 0.0:
        return '0'
    digits, e = _digits15(abs(value))
    digits = digits.rstrip('0')
    sign = '-' if value < 0 else ''
    if -5 < e < 15:
        d = Decimal((0, tuple(int(c) for c in digits), e - len(digits) + 1))
        return sign + format(d, 'f')
    text = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '')
    return '%s%sE%s%02d' % (sign, text, '-' if e < 0 else '+', abs(e))


def write_fixed(value):
    """Seven decimals of a non-negative double: 15 digits first, then half away from zero."""
    if value == 0.0:
        return '0.0000000'
    digits, e = _digits15(value)
    d = Decimal((0, tuple(int(c) for c in digits), e - 14))
    return format(d.quantize(Decimal('1e-7'), rounding=ROUND_HALF_UP), 'f')


def is_15_digit_tie(value):
    """The exact binary value lies half-way between two 15-digit decimals."""
    if value == 0.0:
        return False
    exact = Decimal(abs(value))
    step = Decimal(1).scaleb(exact.adjusted() - 14)
    return (exact / step) % 1 == Decimal('0.5')


def near_seventh_decimal_tie(v):
    """v (mpf) within 1e-9 of a number half-way between two seventh decimals."""
    y = v * 10 ** 7
    return abs(y - mp.floor(y) - mpf('0.5')) < mpf('0.01')
