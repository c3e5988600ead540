// Turning the 3D view with the mouse: the point under the cursor is mapped
// onto a unit sphere over the client area, and a drag from one sphere point
// to another gives the rotation (a quaternion) carrying the first onto the
// second. Matrices are stored column by column, as OpenGL takes them.
#pragma once

struct Point2f {
  float x, y;
};

struct Vec3f {
  float x, y, z;
};

struct Quat4f {
  float x, y, z, w;
};

// 3 x 3: element (row r, column c) at m[3c + r].
struct Matrix3f {
  float m[9];
};

// 4 x 4: element (row r, column c) at m[4c + r]; the upper-left 3 x 3 part
// is the rotation and scale.
struct Matrix4f {
  float m[16];
};

struct ArcBall {
  Vec3f start;  // the sphere point of the press
  Vec3f end;    // the sphere point of the last move
  float adjustWidth;
  float adjustHeight;
};

// Start and end := 0; the adjust factors are left as they are.
void ArcBallInit(ArcBall* ball);
// The client area's size: adjust := 1 / ((size - 1) / 2). A size below 2 is
// taken as 2, so that a 1-pixel-wide area divides by nothing.
void ArcBallSetBounds(ArcBall* ball, float width, float height);
// The client point on the sphere; a point outside the ball lies on its rim.
void ArcBallMapToSphere(const ArcBall* ball, Point2f point, Vec3f* vector);
void ArcBallClick(ArcBall* ball, Point2f point);
// The rotation from the press to `point` into `quaternion` (may be null);
// the zero quaternion when the two points (nearly) coincide.
void ArcBallDrag(ArcBall* ball, Point2f point, Quat4f* quaternion);

// The rotation matrix of a quaternion; the zero quaternion gives the identity.
void QuaternionToMatrix3(const Quat4f& q, Matrix3f* m);
// this := this * last.
void MultiplyMatrix3(const Matrix3f& last, Matrix3f* thisMatrix);
// Sets m4's rotation to m3 keeping m4's scale.
void SetMatrix4Rotation(Matrix4f* m4, const Matrix3f& m3);
// Multiplies m4's 3 x 3 part by factor.
void ScaleMatrix3(Matrix4f* m4, float factor);
