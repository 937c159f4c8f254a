/*
 * Base for tests that load images and sprite sheets. Setup points file lookup at a temporary
 * folder and empties the shared caches; the helpers then write images, text and plists there,
 * under the same relative names the tests load them by. Caches and search paths live in
 * singletons, so teardown undoes both before the base fixture's own teardown, and a derived
 * fixture that overrides either step must still call this one.
 */
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "IoFixtures.h"
#include "engine/gl/GL.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture.h"

// The director on a fake clock, resources looked up in a fresh folder, and
// empty texture and frame caches and GL recorder.
class UiFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Saved because the search paths are shared by the whole process and TearDown has to put
        // them back.
        m_savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({m_dir.path()});
        resetCaches();
    }
    void TearDown() override {
        resetCaches();
        engine::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        EngineFixture::TearDown();
    }
    static void resetCaches() {
        engine::TextureCache* textures = engine::TextureCache::getInstance();
        // Waiting ends the loading work, so nothing is still being loaded while the caches are
        // emptied. Completions would still be due in a later frame; cancelling drops them and the
        // references they hold on their targets.
        textures->waitForAsyncLoads();
        textures->cancelAsyncLoads();
        textures->removeAllTextures();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::GLRecorder::shared().reset();
    }

    // The full path of `name` in the resource folder, its folders made.
    std::string resourcePath(const std::string& name) {
        // Makes one folder for each slash, outermost first, since mkdir creates a single level:
        // "a/b/c.png" makes "a" and then "a/b". A folder that already exists makes mkdir fail,
        // which is ignored so that several files can share it.
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            ::mkdir(m_dir.file(name.substr(0, slash)).c_str(), 0755);
        return m_dir.file(name);
    }
    // Returns the relative name, ready to pass to a lookup, and not the full path.
    std::string png(const std::string& name, unsigned int w, unsigned int h) {
        EXPECT_TRUE(engine::Image::writeSolidPNG(resourcePath(name), w, h, 200, 100, 50));
        return name;
    }
    void text(const std::string& name, const std::string& content) { writeFile(resourcePath(name), content); }

    struct SheetFrame {
        SheetFrame(std::string n, std::string f, bool r = false, std::string o = "", std::string s = "")
            : name(std::move(n)), frame(std::move(f)), rotated(r), offset(std::move(o)), sourceSize(std::move(s)) {}
        std::string name;
        std::string frame;  // "{{x,y},{w,h}}"
        bool rotated;
        std::string offset;      // "" to leave out
        std::string sourceSize;  // "" to leave out
    };
    // A sprite-sheet plist; `texture` "" leaves out the metadata.
    void sheet(const std::string& name, const std::string& texture, const std::vector<SheetFrame>& frames) {
        // The strings are put into the XML as they are, so names and values must not contain
        // characters such as & or <.
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
        for (const SheetFrame& f : frames) {
            xml += "<key>" + f.name + "</key><dict><key>frame</key><string>" + f.frame + "</string>";
            // The std::string is needed here, as a literal and a char pointer cannot be joined
            // with +.
            xml += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>");
            if (!f.offset.empty()) xml += "<key>offset</key><string>" + f.offset + "</string>";
            if (!f.sourceSize.empty()) xml += "<key>sourceSize</key><string>" + f.sourceSize + "</string>";
            xml += "</dict>";
        }
        xml += "</dict>";
        if (!texture.empty())
            xml += "<key>metadata</key><dict><key>textureFileName</key><string>" + texture + "</string></dict>";
        xml += "</dict></plist>\n";
        text(name, xml);
    }

    TempFolder m_dir;
    std::vector<std::string> m_savedPaths;
};
