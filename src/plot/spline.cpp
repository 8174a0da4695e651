/*
 * Smooths a curve through tagged points and finds a name for the line made from it. Tags are put
 * in order by SortTags; the AkimaSpline constructor then turns them into tables of stations,
 * values, segment slopes and tangents, from which operator() evaluates one cubic per call. The
 * constructor does not sort, and it divides by the distance between neighbours, so the stations
 * must ascend without repeats.
 */
#include "plot/spline.h"

#include <cmath>
#include <utility>

namespace plot {

void SortTags(std::vector<Tag>& tags) {
  const int n = static_cast<int>(tags.size());
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      for (int j = i - gap; j >= 0 && tags[static_cast<size_t>(j)].station >
                                          tags[static_cast<size_t>(j + gap)].station;
           j -= gap) {
        std::swap(tags[static_cast<size_t>(j)], tags[static_cast<size_t>(j + gap)]);
      }
    }
  }
}

AkimaSpline::AkimaSpline(const std::vector<Tag>& tags) {
  const int n = static_cast<int>(tags.size());
  n_ = n + 3;
  const int N = n_;
  st_.assign(static_cast<size_t>(N + 1), 0.0f);
  v_.assign(static_cast<size_t>(N + 1), 0.0f);
  m_.assign(static_cast<size_t>(N + 4), 0.0f);
  t_.assign(static_cast<size_t>(N + 1), 0.0f);
  auto st = [&](int i) -> float& { return st_[static_cast<size_t>(i)]; };
  auto v = [&](int i) -> float& { return v_[static_cast<size_t>(i)]; };
  auto m = [&](int i) -> float& { return m_[static_cast<size_t>(i)]; };
  for (int i = 1; i <= n; ++i) {
    st(i) = tags[static_cast<size_t>(i - 1)].station;
    v(i) = tags[static_cast<size_t>(i - 1)].value;
  }
  // Three more tags on the straight line through the last two.
  const float h = st(n) - st(n - 1);
  const float dv = v(n) - v(n - 1);
  for (int k = 1; k <= 3; ++k) {
    const float f = 0.1f * static_cast<float>(k);
    st(n + k) = st(n) + f * h;
    v(n + k) = v(n) + f * dv;
  }
  // The shift by two leaves m(1) and m(2) for slopes extrapolated before the first tag, so that
  // each tangent below finds two slopes on either side.
  for (int i = 1; i <= N - 1; ++i) m(i + 2) = (v(i + 1) - v(i)) / (st(i + 1) - st(i));
  m(N + 2) = 2.0f * m(N + 1) - m(N);
  m(N + 3) = 2.0f * m(N + 2) - m(N + 1);
  m(2) = 2.0f * m(3) - m(4);
  m(1) = 2.0f * m(2) - m(3);
  for (int i = 1; i <= N; ++i) {
    // Each side's slope is weighted by the change of slope on the other side, so the straighter
    // side wins: slopes 1, 1, 3, 4 give w1 = 1, w2 = 0 and the tangent 1. With both weights 0 the
    // mean avoids 0 / 0.
    const float w1 = std::fabs(m(i + 3) - m(i + 2));
    const float w2 = std::fabs(m(i + 1) - m(i));
    t_[static_cast<size_t>(i)] = w1 + w2 != 0.0f ? (w1 * m(i + 1) + w2 * m(i + 2)) / (w1 + w2)
                                                 : (m(i + 2) + m(i + 1)) / 2.0f;
  }
}

float AkimaSpline::operator()(float x) const {
  // The last tag from the first on whose station is at most x (the first tag
  // past x, less one); the last interval is the one to the first extension.
  int i = 1;
  while (i < n_ - 1 && st_[static_cast<size_t>(i + 1)] <= x) ++i;
  const size_t a = static_cast<size_t>(i);
  const float h = st_[a + 1] - st_[a];
  const float d = x - st_[a];
  const float ti = t_[a], tn = t_[a + 1], mi = m_[a + 2];
  // At d = 0 this is the tag's own value; at d = h the terms add up to v + mi * h, the next tag's
  // value.
  return v_[a] + ti * d + (3.0f * mi - 2.0f * ti - tn) * d * d / h +
         (ti + tn - 2.0f * mi) * d * d * d / (h * h);
}

// With "L10-A" in the store, the name "L10-A" is cut to "L10" and "L10-B" is offered if free.
std::string DefaultNewName(const store::SurveyStore& s, const std::string& name) {
  std::string base = name;
  if (base.size() > 1 && base[base.size() - 2] == '-') base.resize(base.size() - 2);
  if (base.size() > static_cast<size_t>(store::kMaxLineName - 2))
    base.resize(static_cast<size_t>(store::kMaxLineName - 2));
  auto exists = [&](const std::string& candidate) {
    for (int line = 1; line <= s.LineCount; ++line)
      if (s.Line[line].LineName == candidate) return true;
    return false;
  };
  // Z needs no test, being the answer either way.
  for (char letter = 'A'; letter < 'Z'; ++letter) {
    std::string candidate = base + "-" + letter;
    if (!exists(candidate)) return candidate;
  }
  return base + "-Z";
}

}  // namespace plot
