// The arcball and its matrix routines (column-major, as OpenGL takes them).
#include "output/arcball.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with the length of the cross product, which for two unit vectors is the sine of the
// angle between them, so drags under about 0.00001 radian count as no turn.
constexpr float kArcBallEpsilon = 1.0e-5f;

Vec3f ArcCross(const Vec3f& a, const Vec3f& b) {
  return Vec3f{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float ArcDot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A client size below 2 pixels would give no half-width to divide by.
float AdjustFor(float size) { return 1.0f / ((std::max(size, 2.0f) - 1.0f) * 0.5f); }

}  // namespace

void ArcBallInit(ArcBall* ball) {
  ball->start = Vec3f{0, 0, 0};
  ball->end = Vec3f{0, 0, 0};
}

void ArcBallSetBounds(ArcBall* ball, float width, float height) {
  ball->adjustWidth = AdjustFor(width);
  ball->adjustHeight = AdjustFor(height);
}

void ArcBallMapToSphere(const ArcBall* ball, Point2f point, Vec3f* vector) {
  // With a client width of 201 the factor is 0.01, so x = 0, 100 and 200 map to -1, 0 and 1. y is
  // negated because client coordinates grow downwards. ArcBallSetBounds must have run first, as
  // ArcBallInit sets no factors.
  const float x = point.x * ball->adjustWidth - 1.0f;
  const float y = 1.0f - point.y * ball->adjustHeight;
  const float d = x * x + y * y;
  if (d > 1.0f) {
    const float norm = 1.0f / std::sqrt(d);
    *vector = Vec3f{x * norm, y * norm, 0.0f};
  } else {
    *vector = Vec3f{x, y, std::sqrt(1.0f - d)};
  }
}

void ArcBallClick(ArcBall* ball, Point2f point) { ArcBallMapToSphere(ball, point, &ball->start); }

void ArcBallDrag(ArcBall* ball, Point2f point, Quat4f* quaternion) {
  ArcBallMapToSphere(ball, point, &ball->end);
  if (!quaternion) return;
  // For unit vectors the cross product is the axis times the sine of the angle and the dot product
  // its cosine. Read as a quaternion this turns by twice the angle between the points: 90 degrees
  // apart on the sphere gives w = 0, a half turn.
  const Vec3f perp = ArcCross(ball->start, ball->end);
  if (std::sqrt(ArcDot(perp, perp)) > kArcBallEpsilon)
    *quaternion = Quat4f{perp.x, perp.y, perp.z, ArcDot(ball->start, ball->end)};
  else
    *quaternion = Quat4f{0, 0, 0, 0};
}

void QuaternionToMatrix3(const Quat4f& q, Matrix3f* m) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // Dividing by the squared length lets q have any non-zero length.
  const float s = n > 0.0f ? 2.0f / n : 0.0f;
  const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
  const float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
  const float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
  const float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
  auto at = [m](int r, int c) -> float& { return m->m[3 * c + r]; };
  at(0, 0) = 1.0f - (yy + zz);
  at(0, 1) = xy - wz;
  at(0, 2) = xz + wy;
  at(1, 0) = xy + wz;
  at(1, 1) = 1.0f - (xx + zz);
  at(1, 2) = yz - wx;
  at(2, 0) = xz - wy;
  at(2, 1) = yz + wx;
  at(2, 2) = 1.0f - (xx + yy);
}

void MultiplyMatrix3(const Matrix3f& last, Matrix3f* thisMatrix) {
  // Built aside because each sum still needs the old elements of thisMatrix.
  Matrix3f product{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += thisMatrix->m[3 * k + r] * last.m[3 * c + k];
      product.m[3 * c + r] = sum;
    }
  *thisMatrix = product;
}

void SetMatrix4Rotation(Matrix4f* m4, const Matrix3f& m3) {
  float sum = 0.0f;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) sum += m4->m[4 * c + r] * m4->m[4 * c + r];
  // The scale must be read before the loop below overwrites it. A uniform scale of 2 gives sum =
  // 12, and the root of 12 / 3 is 2. The result is right for m3 only if m3 is a pure rotation.
  const float scale = std::sqrt(sum / 3.0f);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m4->m[4 * c + r] = m3.m[3 * c + r];
  ScaleMatrix3(m4, scale);
}

void ScaleMatrix3(Matrix4f* m4, float factor) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m4->m[4 * c + r] *= factor;
}
