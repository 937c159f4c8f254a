// The generated resources as the engine reads them: textures from the
// pictures' headers, sprite sheets into the frame cache, effects into the
// animation packer, art fonts into labels. Each resource set gives the sizes
// of the manifest in points under its content scale.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/AnimationPacker.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"
#include "tools/resgen/BuildResources.h"
#include "tools/resgen/Generator.h"
#include "tools/resgen/Manifest.h"

using namespace engine;

namespace resgen {
// gtest finds this printer through the type of its argument, so it has to stand in the namespace
// of ResourceSet. Elsewhere it would be passed over and a failing parameter shown in gtest's
// fallback form.
void PrintTo(const ResourceSet& set, std::ostream* out) { *out << (set.directory.empty() ? "sd" : set.directory); }
}  // namespace resgen

namespace {

// Parsed on first use and then shared by the tests. The result of loadManifest is not looked at
// here: errors stay in the manifest, where SetUp stops on them.
const resgen::Manifest& shippedManifest() {
    static const resgen::Manifest manifest = [] {
        resgen::Manifest m;
        resgen::loadManifest(FC_RESOURCE_MANIFESTS, m);
        return m;
    }();
    return manifest;
}

// The three caches are singletons that outlast a test. Emptied before and after each one, they
// cannot hand a picture of one resource set to a test of another, which would compare its size
// under the wrong scale.
void clearCaches() {
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    AnimationPacker::getInstance()->freeAllAnimations();
    TextureCache::getInstance()->removeAllTextures();
}

class EngineLoadsTest : public ::testing::TestWithParam<resgen::ResourceSet> {
protected:
    void SetUp() override {
        ASSERT_TRUE(shippedManifest().errors.empty());
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        m_savedDirectory = FileUtils::getInstance()->getResourceDirectory();
        m_savedScale = Director::getInstance()->getContentScaleFactor();
        clearCaches();
        resgen::useBuildResources();
        FileUtils::getInstance()->setResourceDirectory(GetParam().directory);
        // Pixels divided by this scale are points: at scale 2 a 700x440 picture counts as 350x220,
        // the size the manifest gives.
        Director::getInstance()->setContentScaleFactor(static_cast<float>(GetParam().scale));
    }
    void TearDown() override {
        clearCaches();
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        FileUtils::getInstance()->setResourceDirectory(m_savedDirectory);
        Director::getInstance()->setContentScaleFactor(m_savedScale);
    }

    // Every entry of the kind; the manifest must have one.
    template <class F>
    void forEach(resgen::Kind kind, F&& check) {
        // An ASSERT inside `check` returns from the lambda alone, so one bad entry does not keep
        // the later ones from being checked.
        int checked = 0;
        for (const resgen::Entry& e : shippedManifest().entries) {
            if (e.kind != kind) continue;
            SCOPED_TRACE(e.source + " " + e.path + " " + e.frame);
            check(e);
            ++checked;
        }
        EXPECT_GT(checked, 0) << "no entry of this kind to check";
    }

private:
    std::vector<std::string> m_savedPaths;
    std::string m_savedDirectory;
    float m_savedScale = 1.f;
};

}  // namespace

TEST_P(EngineLoadsTest, PicturesAreTexturesOfTheirSizeInPoints) {
    forEach(resgen::Kind::Image, [](const resgen::Entry& e) {
        Sprite* sprite = Sprite::create(e.path);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(e.width, e.height));
    });
}

TEST_P(EngineLoadsTest, SheetsFillTheFrameCacheWithFramesOfTheirSize) {
    forEach(resgen::Kind::Frame, [](const resgen::Entry& e) {
        // Several entries may name one sheet, so the same file is added again for its later frames
        // and has to report success each time.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(e.path));
        SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(e.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRect().size, Size(e.width, e.height));
        // The original size equals the size of the rect, so a generated frame may not be trimmed.
        EXPECT_EQ(frame->getOriginalSize(), Size(e.width, e.height));
        Sprite* sprite = Sprite::createWithSpriteFrameName(e.frame);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(e.width, e.height));
    });
}

TEST_P(EngineLoadsTest, EffectsLoadIntoThePackerWithTheirAnimations) {
    AnimationPacker* packer = AnimationPacker::getInstance();
    forEach(resgen::Kind::Effect, [packer](const resgen::Entry& e) {
        ASSERT_TRUE(packer->loadAnimations(e.path));
        // Compares the order of the names too, not just which ones are there.
        EXPECT_EQ(packer->getAnimationNames(e.path), e.animations);
        for (const std::string& name : e.animations) {
            Animation* animation = packer->getAnimationByName(e.path, name);
            ASSERT_NE(animation, nullptr) << name;
            // Fatal, because frame 0 is read below. The manifest parser refuses frames=0, so an
            // equal count means there is at least one frame.
            ASSERT_EQ(animation->getFrames().size(), e.frameCount) << name;
            EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), e.delay);
            EXPECT_EQ(animation->getFrames()[0]->getSpriteFrame()->getOriginalSize(), Size(e.width, e.height));
        }
        // Not reached when an ASSERT above returns early; clearCaches in TearDown frees the
        // animations then.
        packer->freeAnimations(e.path);
    });
}

TEST_P(EngineLoadsTest, TheRewardTipsArtFontSpellsItsDigitsAndPlus) {
    LabelAtlas* label = LabelAtlas::create("+1205", "TipsArtFont.plist", "TipsArtFont", -2.f);
    ASSERT_NE(label, nullptr);
    const auto& glyphs = label->getGlyphs();
    // One glyph for each character of "+1205", in the order of the text. The count is fatal
    // because it keeps the indexes 0 and 4 below in range.
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[0].frameName, "TipsArtFont+.png");
    EXPECT_EQ(glyphs[4].frameName, "TipsArtFont5.png");
}

INSTANTIATE_TEST_SUITE_P(Sets, EngineLoadsTest, ::testing::ValuesIn(resgen::resourceSets()),
                         [](const ::testing::TestParamInfo<resgen::ResourceSet>& info) {
                             // gtest takes only letters, digits and underscores in a parameter's
                             // name and refuses an empty one, so the set without a directory needs
                             // a name of its own.
                             return info.param.directory.empty() ? std::string("sd") : info.param.directory;
                         });
