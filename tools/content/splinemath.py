"""The toolkit's spline evaluation, mirrored so that the generator knows where a road runs: automatic tangent
points, control-polygon lengths as the parameter, and the fraction-to-segment lookup. Splines sit at the
origin with no rotation, so local and world space agree."""
import math

from meshlib import add, sub, mul, length, norm, cross, dot


def bezier(p0, p1, p2, p3, t):
    t = max(0.0, min(1.0, t))
    u = 1 - t
    return tuple(u * u * u * p0[i] + 3 * u * u * t * p1[i] + 3 * u * t * t * p2[i] + t * t * t * p3[i] for i in range(3))


class Spline:
    def __init__(self, nodes, loop=False, coefficient=0.25):
        self.p = [tuple(map(float, n)) for n in nodes]
        self.loop = loop
        if loop:
            assert length(sub(self.p[0], self.p[-1])) < 1e-6, "a closed spline ends on its first node"
        self.k = coefficient
        self._tangents()

    def _tangents(self):
        p, n = self.p, len(self.p)
        self.left = [None] * n
        self.right = [None] * n
        for i in range(n):
            first, last = i == 0, i == n - 1
            if not self.loop and first:
                self.left[i] = self.right[i] = p[i]
                continue
            if not self.loop and last:
                self.left[i] = self.right[i] = p[i]
                continue
            # neighbours; the ends of a loop borrow from across the seam
            prev = p[i - 1] if not first else p[n - 2]
            nxt = p[i + 1] if not last else p[1]
            d = sub(nxt, prev)
            dl = length(d)
            self.right[i] = add(p[i], mul(d, length(sub(nxt, p[i])) / dl * self.k))
            self.left[i] = sub(p[i], mul(d, length(sub(prev, p[i])) / dl * self.k))
        self.seg = []
        for i in range(n - 1):
            a, b = p[i], p[i + 1]
            self.seg.append(length(sub(self.right[i], a)) + length(sub(self.left[i + 1], self.right[i])) +
                            length(sub(b, self.left[i + 1])))
        self.total = sum(self.seg)
        self.start = [0.0]
        for s in self.seg:
            self.start.append(self.start[-1] + s)

    def node_fraction(self, i):
        return self.start[i] / self.total

    def point(self, f):
        target = self.total * f
        n = len(self.p)
        i, t = n - 2, 1.0
        for k in range(n - 1):
            if self.start[k + 1] > target:
                i, t = k, (target - self.start[k]) / self.seg[k]
                break
        a, b = self.p[i], self.p[i + 1]
        return add(a, bezier((0, 0, 0), sub(self.right[i], a), sub(self.left[i + 1], a), sub(b, a), t))

    def frame(self, f, eps=1e-4):
        """Point, unit forward and unit right (horizontal) at fraction f."""
        p = self.point(f)
        a, b = self.point(max(0.0, f - eps)), self.point(min(1.0, f + eps))
        fwd = norm(sub(b, a))
        right = norm(cross((0, 1, 0), fwd))
        if length(right) < 0.5:
            right = (1, 0, 0)
        return p, fwd, right

    def samples(self, step=2.0):
        """Points about `step` apart along the curve, with their fractions."""
        count = max(2, int(self.total / step) + 1)
        return [(i / (count - 1), self.point(i / (count - 1))) for i in range(count)]

    def arc_table(self, count=2000):
        """(fraction, arc length) pairs for turning distances along the road into fractions."""
        table, s, last = [], 0.0, self.point(0.0)
        for i in range(count + 1):
            f = i / count
            p = self.point(f)
            s += length(sub(p, last))
            last = p
            table.append((f, s))
        return table


def fraction_at_distance(table, d):
    if d <= 0:
        return 0.0
    for (f0, s0), (f1, s1) in zip(table, table[1:]):
        if s1 >= d:
            return f0 + (f1 - f0) * ((d - s0) / (s1 - s0) if s1 > s0 else 0.0)
    return 1.0


def yaw_of(fwd):
    return math.degrees(math.atan2(fwd[0], fwd[2]))


def pitch_of(fwd):
    return -math.degrees(math.asin(max(-1.0, min(1.0, fwd[1]))))
