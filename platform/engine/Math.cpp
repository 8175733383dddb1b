// Matrix helpers of the scene graph.
#include "platform/engine/Math.h"

#include <algorithm>

namespace Engine {

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k][row] * o.m[c][k];
            r.m[c][row] = sum;
        }
    }
    return r;
}

namespace {
Matrix4 RotX(float deg) {
    Matrix4 r;
    float c = std::cos(deg * DEG_TO_RAD), s = std::sin(deg * DEG_TO_RAD);
    r.m[1][1] = c; r.m[1][2] = s;
    r.m[2][1] = -s; r.m[2][2] = c;
    return r;
}
Matrix4 RotY(float deg) {
    Matrix4 r;
    float c = std::cos(deg * DEG_TO_RAD), s = std::sin(deg * DEG_TO_RAD);
    r.m[0][0] = c; r.m[0][2] = -s;
    r.m[2][0] = s; r.m[2][2] = c;
    return r;
}
Matrix4 RotZ(float deg) {
    Matrix4 r;
    float c = std::cos(deg * DEG_TO_RAD), s = std::sin(deg * DEG_TO_RAD);
    r.m[0][0] = c; r.m[0][1] = s;
    r.m[1][0] = -s; r.m[1][1] = c;
    return r;
}
} // namespace

Matrix4 Matrix4::TRS(Vector3 p, Vector3 e, Vector3 s) {
    // Translation * rotation * scale written out: the rotation's columns scaled, the position
    // as the last column. Each entry is the one product the full multiplications would sum with
    // zeros (adding +0 as they do turns a -0 into +0), so the result is theirs to the bit, at a
    // fraction of the cost: every transform builds one for every frame it is drawn.
    Matrix4 rot = Matrix4{};
    if (e.x != 0 || e.y != 0 || e.z != 0) rot = RotY(e.y) * RotX(e.x) * RotZ(e.z);
    const float scale[3] = {s.x, s.y, s.z};
    Matrix4 r;
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) r.m[c][row] = (rot.m[c][row] + 0.0f) * scale[c] + 0.0f;
    }
    r.m[3][0] = p.x + 0.0f;
    r.m[3][1] = p.y + 0.0f;
    r.m[3][2] = p.z + 0.0f;
    return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4 Matrix4::InverseAffine() const {
    // Invert the 3x3 part by cofactors, then the translation.
    const float a = m[0][0], b = m[1][0], c = m[2][0];
    const float d = m[0][1], e = m[1][1], f = m[2][1];
    const float g = m[0][2], h = m[1][2], i = m[2][2];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    Matrix4 r;
    if (det == 0) return r;
    float inv = 1.0f / det;
    r.m[0][0] = A * inv;
    r.m[1][0] = -(b * i - c * h) * inv;
    r.m[2][0] = (b * f - c * e) * inv;
    r.m[0][1] = B * inv;
    r.m[1][1] = (a * i - c * g) * inv;
    r.m[2][1] = -(a * f - c * d) * inv;
    r.m[0][2] = C * inv;
    r.m[1][2] = -(a * h - b * g) * inv;
    r.m[2][2] = (a * e - b * d) * inv;
    Vector3 t{m[3][0], m[3][1], m[3][2]};
    Vector3 it = r.MultiplyVector(t);
    r.m[3][0] = -it.x; r.m[3][1] = -it.y; r.m[3][2] = -it.z;
    return r;
}

float ScreenDensityOfSize(int width, int height) {
    int shortSide = std::max(1, std::min(width, height));
    float units = shortSide >= 1200 ? 768.0f : 360.0f;
    return std::clamp(static_cast<float>(shortSide) / units, 1.0f, 4.0f);
}

} // namespace Engine
