// Particle effects described as data, and the object templates that build them.
//
// A description file is one JSON object; every field may be left out to keep its default:
//   {"Name": "MergeBurst", "Sprite": "Sparkle", "Count": 24, "Lifetime": 0.6, "Speed": 3.0,
//    "Size": 0.2, "StartColor": [1, 0.9, 0.6, 1], "ColorOverLifetime": [1, 1, 1, 0],
//    "Gravity": 4.0, "Duration": 1.0,
//    "Children": [{"Name": "Glow", "Count": 1, "Speed": 0, "Size": 1.5}]}
// Colours are [r, g, b] or [r, g, b, a] with each part from 0 to 1. Children are effects nested
// under this one, played and stopped with it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Template.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/storage/Result.h"

namespace Engine {

struct ParticleEffectDescription {
    std::string name = "Particles";
    std::string sprite;
    ParticleMainSettings main;
    std::vector<ParticleEffectDescription> children;
};

// Reads a description; a failure lists every problem, one line each, naming the file and the
// field ("effects/merge.json: Children[0].Lifetime: must be above 0, got 0").
Storage::Result<ParticleEffectDescription> ParseParticleEffect(const nlohmann::json& root, const std::string& file);
// The same from the text of `file` (used in error lines); never throws.
Storage::Result<ParticleEffectDescription> ParseParticleEffectText(std::string_view text, const std::string& file);
Storage::Result<ParticleEffectDescription> LoadParticleEffect(const std::filesystem::path& file);

// A template that builds the effect tree: one object per effect, children under their parent.
ObjectTemplate ParticleEffectTemplate(ParticleEffectDescription description);

} // namespace Engine
