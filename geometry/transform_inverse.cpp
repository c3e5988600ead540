/*
 * Builds inverse and reversed transforms, either into the caller's storage or as malloc'ed copies
 * that the caller must free.
 */
#include "geometry/transform_inverse.h"

#include <cstdint>
#include <cstdlib>

#include "geometry/transform.h"
#include "platform/kernel_base.h"

namespace pl3 {
namespace {

std::int32_t Negated(std::int32_t v) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)); }

}  // namespace

bool InvertTransform(const Transform* t, Transform* out) {
  // The product of two 8.24 numbers has 48 fraction bits; dividing by 2^24 brings it back to 24.
  // Scaling by 2 gives a determinant of 4.0, and 2.0 / 4.0 makes the new coefficient 0.5.
  const double det = (static_cast<double>(t->a) * t->d - static_cast<double>(t->b) * t->c) / 16777216.0;
  // Beyond 32 bits the conversion has no defined result.
  if (!(det > -2147483649.0 && det < 2147483648.0) || static_cast<std::int32_t>(det) == 0) {
    *out = kIdentityTransform;
    return false;
  }
  const int scale = static_cast<std::int32_t>(det);
  *out = {MulDiv(t->d, kFixedOne, scale),         MulDiv(Negated(t->b), kFixedOne, scale),
          MulDiv(Negated(t->c), kFixedOne, scale), MulDiv(t->a, kFixedOne, scale),
          Negated(t->tx),                          Negated(t->ty)};
  return true;
}

// Returns null only when memory runs out; a determinant that truncates to zero still yields a
// copy, holding the identity.
Transform* InvertTransformCopy(const Transform* t) {
  auto* copy = static_cast<Transform*>(std::malloc(sizeof(Transform)));
  if (copy) InvertTransform(t, copy);
  return copy;
}

}  // namespace pl3

namespace pl3 {

// Swaps and negates without dividing, so the linear part equals InvertTransform's when the
// determinant is 1.0, as for a plain rotation.
Transform* NewReverseTransform(const Transform* source) {
  auto* out = static_cast<Transform*>(std::malloc(sizeof(Transform)));
  if (!out) return nullptr;
  // Negated as unsigned words: -(-128.0) wraps as the stored words do.
  *out = {source->d, Negated(source->b), Negated(source->c), source->a, Negated(source->tx), Negated(source->ty)};
  return out;
}

}  // namespace pl3
