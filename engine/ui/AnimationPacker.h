#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui/Animation.h"

namespace engine {

// Reads animation descriptions (the XML files under "Effect/" and the unit
// models; the format is docs/effect-format.md) into sprite frames and named
// frame animations, kept per file until the file's animations are freed.
// The frames belong to the animations; the sprite-frame cache is not
// touched, so the animations of different files may share names.
class AnimationPacker {
public:
    static AnimationPacker* getInstance();

    // Reads the file (again when it is loaded already); false, logged, when
    // it is missing, is not a description or its image cannot be loaded.
    // Broken frames and animations are skipped and logged.
    bool loadAnimations(const std::string& file);
    bool isLoaded(const std::string& file) const;
    // The named animation of a loaded file; nullptr, logged, when the file
    // is not loaded or has no such animation.
    Animation* getAnimationByName(const std::string& file, const std::string& name) const;
    // The animation names of a loaded file, in file order.
    std::vector<std::string> getAnimationNames(const std::string& file) const;
    // Holders of an animation keep it; the packer forgets the file.
    void freeAnimations(const std::string& file);
    void freeAllAnimations() { m_files.clear(); }

private:
    AnimationPacker() = default;
    std::string keyOf(const std::string& file) const;

    struct Loaded {
        std::vector<std::string> names;
        std::map<std::string, RefPtr<Animation>> animations;
    };
    std::map<std::string, Loaded> m_files;  // by full path
};

}  // namespace engine
