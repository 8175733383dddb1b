// Orthographic screen/world conversions.
#include "platform/engine/Camera.h"

#include "platform/engine/Runtime.h"

namespace Engine {


// Converts between screen pixels and world units for an orthographic view, using the current
// runtime's screen size and the camera's transform. Both directions share the aspect ratio and
// build the camera matrix with unit scale, so scaling the camera's object does not zoom. A change
// to one direction must be mirrored in the other.
float Camera::Aspect() const {
    Runtime* r = Runtime::Current();
    if (!r || r->screenHeight <= 0) return 1.0f;
    return static_cast<float>(r->screenWidth) / static_cast<float>(r->screenHeight);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Runtime* r = Runtime::Current();
    float w = r ? static_cast<float>(r->screenWidth) : 1.0f;
    float h = r ? static_cast<float>(r->screenHeight) : 1.0f;
    // Pixels become -1..1 across the screen: at 1920 x 1080 with no offset and size 5, x = 1440
    // gives 0.5, then 0.5 * 5 * 1.778 = 4.44 units right of centre.
    float nx = ((screen.x - pixelOffset.x) / w) * 2.0f - 1.0f;
    float ny = ((screen.y - pixelOffset.y) / h) * 2.0f - 1.0f;
    Vector3 local{nx * orthographicSize * Aspect(), ny * orthographicSize, screen.z};
    const Transform& t = transform();
    Matrix4 m = Matrix4::TRS(t.Position(), t.EulerAngles(), Vector3::One());
    return m.MultiplyPoint(local);
}

Camera::ScreenMapping Camera::Mapping() const {
    Runtime* r = Runtime::Current();
    const Transform& t = transform();
    // A snapshot: moving the camera or resizing the screen later does not alter a mapping already
    // taken.
    ScreenMapping m;
    m.view = Matrix4::TRS(t.Position(), t.EulerAngles(), Vector3::One()).InverseAffine();
    m.width = r ? static_cast<float>(r->screenWidth) : 1.0f;
    m.height = r ? static_cast<float>(r->screenHeight) : 1.0f;
    m.halfWidthUnits = orthographicSize * Aspect();
    m.halfHeightUnits = orthographicSize;
    m.offset = pixelOffset;
    return m;
}

Camera* Camera::Main() {
    Runtime* r = Runtime::Current();
    if (!r) return nullptr;
    // Asked many times a frame (drawing, input, framing): found without building a list.
    static const std::string TAG = "MainCamera";
    Camera* found = nullptr;
    r->FindWithTag(TAG, [&](GameObject& o) {
        auto* c = o.GetComponent<Camera>();
        if (c && c->IsActiveAndEnabled()) found = c;
        return found != nullptr;
    });
    return found;
}

} // namespace Engine
