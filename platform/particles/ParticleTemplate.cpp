// Reading particle effect descriptions and building effects from them.
#include "platform/particles/ParticleTemplate.h"

#include <memory>

#include "platform/engine/Runtime.h"
#include "platform/storage/JsonFields.h"
#include "platform/storage/Storage.h"

namespace Engine {
namespace {

using Storage::JsonFields;

// Writes `out` only once the whole value has passed; a missing or rejected colour leaves the
// default in place.
void ReadColor(JsonFields& fields, std::string_view field, Color& out) {
    const nlohmann::json* value = fields.Take(field);
    if (value == nullptr) return;
    if (!value->is_array() || (value->size() != 3 && value->size() != 4)) {
        fields.Error(field, "expected a colour [r, g, b] or [r, g, b, a], got " + Storage::JsonKindName(*value) +
                                (value->is_array() ? " of " + std::to_string(value->size()) : ""));
        return;
    }
    // The last part starts at 1, so a three-part colour is opaque: [1, 0.9, 0.6] becomes {1, 0.9,
    // 0.6, 1}.
    float parts[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < value->size(); ++i) {
        const nlohmann::json& part = (*value)[i];
        // The first bad part ends the reading, so one colour yields at most one error line, naming
        // the index, such as StartColor[2].
        if (!part.is_number() || part.get<double>() < 0 || part.get<double>() > 1) {
            fields.Error(std::string(field) + "[" + std::to_string(i) + "]",
                         "must be a number from 0 to 1, got " +
                             (part.is_number() ? JsonFields::Format(part.get<double>()) : Storage::JsonKindName(part)));
            return;
        }
        parts[i] = part.get<float>();
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
}

// A number that must be above (or, with orEqual, at least) `least`, and at most `most`; the
// upper bounds keep a burst to what a frame can draw and a phone's memory can hold.
void ReadInRange(JsonFields& fields, std::string_view field, float least, bool orEqual, float most, float& out) {
    // The number is read into a local so that a rejected one never reaches `out`, which keeps its
    // default.
    float value = 0;
    if (!fields.Float(field, value)) return;
    // With least 0, a value of 0 fails for Lifetime (orEqual false) but passes for Speed (orEqual
    // true).
    if (value < least || (!orEqual && value == least)) {
        fields.Error(field, std::string(orEqual ? "must be at least " : "must be above ") +
                                JsonFields::Format(least) + ", got " + JsonFields::Format(value));
        return;
    }
    if (value > most) {
        fields.Error(field, "must be at most " + JsonFields::Format(most) + ", got " + JsonFields::Format(value));
        return;
    }
    out = value;
}

// Particles per burst and effects per file, far above the shipped ones.
constexpr int32_t MAX_COUNT = 10000;
// Compared with the length of one Children array; nested arrays are each checked on their own.
constexpr size_t MAX_CHILDREN = 64;

// Reads one effect and calls itself for its children. Errors from every depth go into the same
// list and reading goes on after each, so one pass can report many problems. `place` is the path
// of this object within the file, empty for the root, and tells the error lines of nested effects
// apart.
void ReadEffect(const nlohmann::json& object, const std::string& file, const std::string& place,
                std::vector<std::string>& errors, ParticleEffectDescription& out) {
    JsonFields fields(file, object, errors, place);
    fields.String("Name", out.name);
    fields.String("Sprite", out.sprite);
    // Starts from the default and is copied back only when in range, so a bad Count changes
    // nothing in `out`.
    int32_t count = out.main.count;
    if (fields.Int32("Count", count)) {
        if (count < 0 || count > MAX_COUNT) {
            fields.Error("Count", std::string(count < 0 ? "must be at least 0" : "must be at most " + std::to_string(MAX_COUNT)) +
                                      ", got " + std::to_string(count));
        } else {
            out.main.count = count;
        }
    }
    // Lifetime and Duration must be above 0, since a particle or effect with 0 would be gone at
    // its first Update. Speed and Size may be 0, which gives a particle that stays put or has no
    // extent.
    ReadInRange(fields, "Lifetime", 0, false, 60, out.main.lifetime);
    ReadInRange(fields, "Speed", 0, true, 1000, out.main.speed);
    ReadInRange(fields, "Size", 0, true, 100, out.main.size);
    ReadColor(fields, "StartColor", out.main.startColor);
    ReadColor(fields, "ColorOverLifetime", out.main.colorOverLifetime);
    // A negative value is allowed and pushes particles up, because Update subtracts gravity from
    // the y velocity.
    ReadInRange(fields, "Gravity", -1000, true, 1000, out.main.gravity);
    ReadInRange(fields, "Duration", 0, false, 60, out.main.duration);
    if (const nlohmann::json* children = fields.Take("Children")) {
        if (!children->is_array()) {
            fields.Error("Children", "expected an array, got " + Storage::JsonKindName(*children));
        } else if (children->size() > MAX_CHILDREN) {
            fields.Error("Children", "at most " + std::to_string(MAX_CHILDREN) + " effects, got " +
                                         std::to_string(children->size()));
        } else {
            for (size_t i = 0; i < children->size(); ++i) {
                // Becomes the child's `place`, so a bad lifetime in the first child is reported
                // under Children[0].Lifetime.
                std::string childPlace = fields.FieldName("Children") + "[" + std::to_string(i) + "]";
                const nlohmann::json& child = (*children)[i];
                if (!child.is_object()) {
                    // The line is put together by hand because childPlace is already the full
                    // path. The loop then goes on, so later children are still checked.
                    errors.push_back(file + ": " + childPlace + ": expected an object, got " +
                                     Storage::JsonKindName(child));
                    continue;
                }
                ParticleEffectDescription description;
                ReadEffect(child, file, childPlace, errors, description);
                // A child with errors is added too; the incomplete tree does no harm because
                // ParseParticleEffect returns no description once there is an error.
                out.children.push_back(std::move(description));
            }
        }
    }
    fields.Finish();
}

// Creates the object before its children, since each child needs it as parent; that parentage is
// what NestedEffects later follows to play and stop the tree together. Settings are copied out of
// `d`, so one description can serve many builds. Nothing is played here: the caller has to call
// Play on the effect.
GameObject* Build(Runtime& runtime, const ParticleEffectDescription& d, GameObject* parent) {
    GameObject* object = runtime.CreateObject(d.name, parent);
    auto* effect = object->AddComponent<ParticleEffect>();
    effect->main = d.main;
    effect->sprite = d.sprite;
    for (const ParticleEffectDescription& child : d.children) Build(runtime, child, object);
    return object;
}

} // namespace

Storage::Result<ParticleEffectDescription> ParseParticleEffect(const nlohmann::json& root, const std::string& file) {
    using R = Storage::Result<ParticleEffectDescription>;
    if (!root.is_object()) return R::Fail(file + ": expected an object, got " + Storage::JsonKindName(root));
    std::vector<std::string> errors;
    ParticleEffectDescription description;
    ReadEffect(root, file, "", errors, description);
    // A single error anywhere in the tree rejects the whole description, so callers never get one
    // with some fields silently back at their defaults.
    if (!errors.empty()) {
        return R::Fail(errors);
    }
    return description;
}

Storage::Result<ParticleEffectDescription> ParseParticleEffectText(std::string_view text, const std::string& file) {
    auto data = Storage::ParseJson(text, file);
    if (!data) return Storage::Result<ParticleEffectDescription>::Fail(data.Error());
    return ParseParticleEffect(data.Value(), file);
}

// Each stage hands over to the next: the file becomes text, the text JSON, the JSON a description.
// The first stage to fail ends the chain and its error is passed on. The path is used from here on
// only to name the file in error lines.
Storage::Result<ParticleEffectDescription> LoadParticleEffect(const std::filesystem::path& file) {
    auto text = Storage::ReadFile(file);
    if (!text) return Storage::Result<ParticleEffectDescription>::Fail(text.Error());
    return ParseParticleEffectText(text.Value(), file.string());
}

ObjectTemplate ParticleEffectTemplate(ParticleEffectDescription description) {
    // The function below holds a shared pointer, so its copies share one read-only description
    // instead of copying the tree, and the description lives as long as the last of them.
    auto shared = std::make_shared<const ParticleEffectDescription>(std::move(description));
    // The name is read through `shared` because `description` has been moved from. The null parent
    // puts the root effect under no other object.
    return {shared->name, [shared](Runtime& runtime) { return Build(runtime, *shared, nullptr); }};
}

} // namespace Engine
