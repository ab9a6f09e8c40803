#!/usr/bin/env python3
"""Finds the b = 0 fixture of check_fixtures.txt ([b0_order_q]).

y^2 = x^3 + x over p = 4q - 1 with p and q prime: p = 3 mod 4 makes the
curve supersingular with p + 1 = 4q points, so 4P has order q for every
point P it does not send to O. The search starts at 2^255 and takes the
first q that fits, then the first x >= 2 with a point; the base point is
4 times that point. Run it to recheck the frozen values."""
import random

def is_prime(n, rounds=40):
    if n < 2:
        return False
    for s in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37):
        if n % s == 0:
            return n == s
    d, r = n - 1, 0
    while d % 2 == 0:
        d //= 2
        r += 1
    rng = random.Random(n)
    for _ in range(rounds):
        x = pow(rng.randrange(2, n - 1), d, n)
        if x in (1, n - 1):
            continue
        for _ in range(r - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True

def add(P, Q, a, p):
    if P is None:
        return Q
    if Q is None:
        return P
    (x1, y1), (x2, y2) = P, Q
    if x1 == x2 and (y1 + y2) % p == 0:
        return None
    if P == Q:
        lam = (3 * x1 * x1 + a) * pow(2 * y1, -1, p) % p
    else:
        lam = (y2 - y1) * pow(x2 - x1, -1, p) % p
    x3 = (lam * lam - x1 - x2) % p
    return x3, (lam * (x1 - x3) - y1) % p

def mul(k, P, a, p):
    R = None
    while k:
        if k & 1:
            R = add(R, P, a, p)
        P = add(P, P, a, p)
        k >>= 1
    return R

q = 2**255 + 1
while not (is_prime(q) and is_prime(4 * q - 1)):
    q += 2
p = 4 * q - 1
a = 1
x = 2
while True:
    rhs = (x**3 + a * x) % p
    y = pow(rhs, (p + 1) // 4, p)
    if y * y % p == rhs:
        G = mul(4, (x, y), a, p)
        if G is not None:
            break
    x += 1
assert mul(q, G, a, p) is None
print("p = %x\nq = %x\nx = %x\ny = %x" % (p, q, G[0], G[1]))
