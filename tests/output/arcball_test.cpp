// The arcball: window points onto the sphere, drags into quaternions, and the
// matrix routines that turn them into the view's rotation.
#include "output/arcball.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks each stage of an arcball rotation against values worked out by hand. A click stores a
// start vector on the unit sphere; a drag stores the end vector and can yield a quaternion. That
// quaternion becomes a 3x3 matrix, is multiplied by the previous rotation, and is written into a
// 4x4 matrix. Matrices are column-major, so column c, row r of a 3x3 is m[3 * c + r]. Each test
// builds its own inputs, so none depends on another.
void ExpectVec(const Vec3f& got, Vec3f want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

ArcBall Ball(float width, float height) {
  ArcBall ball{};
  ArcBallInit(&ball);
  ArcBallSetBounds(&ball, width, height);
  return ball;
}

Matrix3f Identity3() { return Matrix3f{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

TEST(ArcBallTest, WindowPointsMapOntoTheSphere) {
  // A corner scales to (-1, 1), whose length is sqrt(2); dividing by that length puts it on the
  // rim at (-r, r, 0).
  const float r = 1.0f / std::sqrt(2.0f);
  struct Case {
    Point2f point;
    Vec3f want;
    const char* what;
  } cases[] = {
      {{319.5f, 239.5f}, {0, 0, 1}, "centre"},
      {{0, 239.5f}, {-1, 0, 0}, "left edge"},
      {{639, 239.5f}, {1, 0, 0}, "right edge"},
      {{319.5f, 0}, {0, 1, 0}, "top edge"},
      {{319.5f, 479}, {0, -1, 0}, "bottom edge"},
      {{0, 0}, {-r, r, 0}, "corner, outside the ball: on the rim"},
      {{639, 479}, {r, -r, 0}, "opposite corner"},
      {{479.25f, 239.5f}, {0.5f, 0, std::sqrt(0.75f)}, "half-way right"},
  };
  // With 640x480 the pixels 0 to 639 span -1 to 1, so the centre is 639 / 2 = 319.5. Window y
  // grows downwards and is flipped. For x = 479.25, 479.25 / 319.5 - 1 = 0.5, and z = sqrt(1 -
  // 0.25).
  const ArcBall ball = Ball(640, 480);
  for (const Case& c : cases) {
    Vec3f v{};
    ArcBallMapToSphere(&ball, c.point, &v);
    ExpectVec(v, c.want, c.what);
  }
}

TEST(ArcBallTest, AOnePixelWideAreaDividesByNothing) {
  // The span is size - 1, so a side of 1 makes it zero; the scale factors must still come out
  // finite.
  for (Point2f size : {Point2f{1, 480}, Point2f{640, 1}, Point2f{1, 1}, Point2f{0, 0}}) {
    ArcBall ball = Ball(size.x, size.y);
    EXPECT_TRUE(std::isfinite(ball.adjustWidth) && std::isfinite(ball.adjustHeight)) << size.x << "x" << size.y;
    Vec3f v{};
    ArcBallMapToSphere(&ball, Point2f{0, 0}, &v);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
}

TEST(ArcBallTest, ADragTurnsByTwiceTheAngleBetweenTheSpherePoints) {
  ArcBall ball = Ball(640, 480);
  ArcBallClick(&ball, Point2f{319.5f, 239.5f});
  Quat4f q{};
  // Half-way right: (0.5, 0, cos 30) on the sphere, 30 degrees from the centre.
  ArcBallDrag(&ball, Point2f{479.25f, 239.5f}, &q);
  const float c30 = std::sqrt(0.75f);
  // The vector part is start x end = (0, 0.5, 0) and w is their dot product, cos 30. A unit
  // quaternion's w is the cosine of half its turn, hence 60 degrees.
  EXPECT_NEAR(q.x, 0, 1e-5f);
  EXPECT_NEAR(q.y, 0.5f, 1e-5f);
  EXPECT_NEAR(q.z, 0, 1e-5f);
  EXPECT_NEAR(q.w, c30, 1e-5f);
  ExpectVec(ball.end, {0.5f, 0, c30}, "end vector");
  ExpectVec(ball.start, {0, 0, 1}, "start vector");
  // The matrix turns 60 degrees about +y: the start point goes to (sin 60, 0, cos 60).
  Matrix3f m{};
  QuaternionToMatrix3(q, &m);
  const Vec3f s = ball.start;
  // Column-major product m * s. As s is (0, 0, 1), only column 2 (m[6] to m[8]) contributes.
  const Vec3f carried{m.m[0] * s.x + m.m[3] * s.y + m.m[6] * s.z, m.m[1] * s.x + m.m[4] * s.y + m.m[7] * s.z,
                      m.m[2] * s.x + m.m[5] * s.y + m.m[8] * s.z};
  ExpectVec(carried, {c30, 0, 0.5f}, "start carried");
  // Without a quaternion asked for, only the end vector changes.
  ArcBallDrag(&ball, Point2f{0, 239.5f}, nullptr);
  ExpectVec(ball.end, {-1, 0, 0}, "end vector without quaternion");
}

TEST(ArcBallTest, AZeroDragKeepsTheLastRotation) {
  ArcBall ball = Ball(640, 480);
  ArcBallClick(&ball, Point2f{100, 200});
  // Non-zero start values prove that the drag itself writes the zeros.
  Quat4f q{1, 2, 3, 4};
  ArcBallDrag(&ball, Point2f{100, 200}, &q);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 0);
  EXPECT_EQ(q.z, 0);
  // w is 0 too, so this is not the unit quaternion (0, 0, 0, 1); the conversion must still give
  // the identity.
  EXPECT_EQ(q.w, 0);
  Matrix3f thisRot{};
  QuaternionToMatrix3(q, &thisRot);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(thisRot.m[i], Identity3().m[i]) << i;
  const Matrix3f lastRot{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
  // Identity times lastRot leaves lastRot, so a click without movement does not disturb the view.
  MultiplyMatrix3(lastRot, &thisRot);
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(thisRot.m[i], lastRot.m[i]) << i;
}

TEST(ArcBallTest, AQuarterTurnAboutZIsColumnMajor) {
  // Sine and cosine of 45 degrees, half of the quarter turn.
  const float h = std::sqrt(0.5f);
  Matrix3f m{};
  QuaternionToMatrix3(Quat4f{0, 0, h, h}, &m);
  // x goes to y: column 0 is (0, 1, 0), column 1 is (-1, 0, 0).
  const float want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], want[i], 1e-6f) << i;
  // An unnormalised quaternion gives the same rotation.
  QuaternionToMatrix3(Quat4f{0, 0, 3, 3}, &m);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], want[i], 1e-6f) << i;
}

TEST(ArcBallTest, MultiplyTakesThisTimesLast) {
  // a: quarter turn about z; b: scale x by 2. this := this * last.
  const Matrix3f a{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
  const Matrix3f b{{2, 0, 0, 0, 1, 0, 0, 0, 1}};
  Matrix3f product = a;
  MultiplyMatrix3(b, &product);  // a * b
  // Column 0 of b is (2, 0, 0), which a turns into (0, 2, 0). In the other order the 2 lands in
  // column 1 as -2, so swapped operands would show.
  const float aTimesB[9] = {0, 2, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(product.m[i], aTimesB[i]) << i;
  product = b;
  MultiplyMatrix3(a, &product);  // b * a
  const float bTimesA[9] = {0, 1, 0, -2, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(product.m[i], bTimesA[i]) << i;
}

TEST(ArcBallTest, SettingTheRotationKeepsTheMatrixScale) {
  const Matrix3f turn{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
  for (float scale : {1.0f, 2.5f}) {
    // Columns are four apart here, so the translation is m[12] to m[14]. At scale 2.5 the turn
    // gives m[1] = 2.5 and m[4] = -2.5.
    Matrix4f m4{{scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 7, 8, 9, 1}};
    SetMatrix4Rotation(&m4, turn);
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(m4.m[4 * c + r], turn.m[3 * c + r] * scale, 1e-5f) << c << r;
    // The translation and the bottom row stay.
    EXPECT_EQ(m4.m[12], 7);
    EXPECT_EQ(m4.m[13], 8);
    EXPECT_EQ(m4.m[14], 9);
    EXPECT_EQ(m4.m[3], 0);
    EXPECT_EQ(m4.m[15], 1);
  }
}

}  // namespace
