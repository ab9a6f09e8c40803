#!/usr/bin/env python3
"""Finds the b = 0 fixture of check_fixtures.txt ([b0_order_q]).

y^2 = x^3 + x over p = 4q - 1 with p and q prime: p = 3 mod 4 makes the
curve supersingular with p + 1 = 4q points, so 4P has order q for every
point P it does not send to O. The search starts at 2^255 and takes the
first q that fits, then the first x >= 2 with a point; the base point is
4 times that point. Run it to recheck the frozen values."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from gen_stretch_domains import ec_mul, is_probable_prime, sqrt_mod  # noqa: E402

q = 2**255 + 1
while not (is_probable_prime(q, "b0 q") and is_probable_prime(4 * q - 1, "b0 p")):
    q += 2
p = 4 * q - 1
a = 1
x = 2
while True:
    y = sqrt_mod(x**3 + a * x, p)
    if y is not None:
        G = ec_mul(4, (x, y), a, p)
        if G is not None:
            break
    x += 1
assert ec_mul(q, G, a, p) is None
print("p = %x\nq = %x\nx = %x\ny = %x" % (p, q, G[0], G[1]))
