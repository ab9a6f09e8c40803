#!/usr/bin/env python3
"""Generates the two stretching domains, stretchdom_253 and stretchdom_1024.

Every key derived from a passphrase depends on these values, so they are
generated once, frozen as constants in ecc/, and this script is kept so that
anyone can repeat the search and get the same numbers:

    python3 tools/gen_stretch_domains.py

Method (complex multiplication with discriminant -3, class number one):

1. Candidate primes p of the wanted bit length come from SHA-256 in counter
   mode over the text "quilmk stretching domain <bits> <counter>": the top bit
   is set and p is forced to p = 7 (mod 12), so p = 3 (mod 4) (square roots by
   one exponentiation) and p = 1 (mod 3) (the curves y^2 = x^3 + b with j = 0
   are ordinary). The first candidate that passes 64 Miller-Rabin rounds is
   taken.
2. Cornacchia's algorithm writes p = x^2 + 3 y^2. The six curves y^2 = x^3 + b
   over GF(p) (the sextic twists) have the orders p + 1 - t with
   t in {+-2x, +-(x + 3y), +-(x - 3y)}.
3. When one of these orders q is prime and has the bit length of p, the first
   b = 1, 2, 3, ... whose curve has order q is taken: a point P != O on it
   satisfies q P = O exactly when its order is q (q is prime and, by Hasse's
   bound, no other of the six orders is a multiple of q).
4. The base point G is the curve point with the smallest x = 1, 2, 3, ...,
   with the square root y that is at most (p - 1) / 2.
5. Soundness, as the program itself checks it: p and q prime, p = 3 (mod 4),
   4a^3 + 27b^2 != 0, G on the curve, q G = O, q != p, and the MOV test
   (s := p; for i = 1..50000: s := s^i mod q; never 1).

If no order is prime, the next candidate counter is tried.
"""

import hashlib
import sys

MR_ROUNDS = 64


def expand(bits, counter):
    out = b""
    block = 0
    while len(out) * 8 < bits:
        out += hashlib.sha256(
            f"quilmk stretching domain {bits} {counter} {block}".encode()).digest()
        block += 1
    v = int.from_bytes(out, "big") >> (len(out) * 8 - bits)
    return v | (1 << (bits - 1))


SMALL = [q for q in range(3, 2000) if all(q % d for d in range(2, int(q ** 0.5) + 1))]


def is_probable_prime(n, seed):
    if n < 2:
        return False
    for q in SMALL:
        if n % q == 0:
            return n == q
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for r in range(MR_ROUNDS):
        h = hashlib.sha256(f"mr {seed} {r}".encode()).digest() * ((n.bit_length() // 256) + 1)
        a = 2 + int.from_bytes(h, "big") % (n - 3)
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def sqrt_mod(a, p):
    """Square root modulo p = 3 (mod 4), or None."""
    r = pow(a, (p + 1) // 4, p)
    return r if r * r % p == a % p else None


def isqrt(n):
    x = 1 << ((n.bit_length() + 1) // 2)
    while True:
        y = (x + n // x) // 2
        if y >= x:
            return x
        x = y


def cornacchia3(p):
    """x, y with p = x^2 + 3 y^2."""
    r0 = sqrt_mod(p - 3, p)
    assert r0 is not None
    a, b = p, r0
    limit = isqrt(p)
    while b > limit:
        a, b = b, a % b
    rest = p - b * b
    assert rest % 3 == 0
    y = isqrt(rest // 3)
    assert b * b + 3 * y * y == p
    return b, y


# Affine arithmetic on y^2 = x^3 + a x + b; None is the point at infinity.
def ec_add(P, Q, a, p):
    if P is None:
        return Q
    if Q is None:
        return P
    x1, y1 = P
    x2, y2 = Q
    if x1 == x2:
        if (y1 + y2) % p == 0:
            return None
        lam = (3 * x1 * x1 + a) * pow(2 * y1, -1, p) % p
    else:
        lam = (y2 - y1) * pow(x2 - x1, -1, p) % p
    x3 = (lam * lam - x1 - x2) % p
    return x3, (lam * (x1 - x3) - y1) % p


def ec_mul(k, P, a, p):
    R = None
    for bit in bin(k)[2:]:
        R = ec_add(R, R, a, p)
        if bit == "1":
            R = ec_add(R, P, a, p)
    return R


def first_point(b, p):
    x = 1
    while True:
        y = sqrt_mod((x * x * x + b) % p, p)
        if y is not None and y != 0:
            return x, min(y, p - y)
        x += 1


def mov_ok(p, q):
    s = p % q
    for i in range(1, 50001):
        s = pow(s, i, q)
        if s == 1:
            return False
    return True


def generate(bits):
    counter = 0
    while True:
        p = expand(bits, counter)
        p = p - (p % 12) + 7
        if p.bit_length() == bits and is_probable_prime(p, f"p {bits} {counter}"):
            x, y = cornacchia3(p)
            for t in (2 * x, -2 * x, x + 3 * y, -(x + 3 * y), x - 3 * y, -(x - 3 * y)):
                q = p + 1 - t
                if q.bit_length() != bits or q == p:
                    continue
                if not is_probable_prime(q, f"q {bits} {counter} {t}"):
                    continue
                for b in range(1, 1000):
                    G = first_point(b, p)
                    if ec_mul(q, G, 0, p) is None:
                        return check(bits, counter, p, q, b, G)
        counter += 1


def check(bits, counter, p, q, b, G):
    a = 0
    gx, gy = G
    assert p % 4 == 3
    assert (4 * a ** 3 + 27 * b * b) % p != 0
    assert (gy * gy - gx ** 3 - a * gx - b) % p == 0
    assert ec_mul(q, G, a, p) is None
    assert ec_add(ec_mul(q - 1, G, a, p), G, a, p) is None
    assert q != p and q.bit_length() == bits
    assert mov_ok(p, q)
    return dict(counter=counter, a=a, b=b, p=p, q=q, gx=gx, gy=gy)


def main():
    for bits in (253, 1024):
        d = generate(bits)
        print(f"stretchdom_{bits} (candidate counter {d['counter']}):")
        for k in ("a", "b", "p", "q", "gx", "gy"):
            print(f"  {k:2} = {d[k]:x}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
