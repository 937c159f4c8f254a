/*
 * Checks what a Sprite shows and what it then asks of GL. A sprite takes its texture, rectangle,
 * size and offset from an image, a texture or a cached frame, and builds its quad from them
 * together with its flips, colour and opacity. Some tests compare getters and quad corners with
 * numbers worked out from a 128 x 128 sheet. The drawing tests visit a sprite or run a scene for
 * one step and read back what the shared GLRecorder kept; where they count calls, they reset it
 * first.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/gl/GLProgram.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

class SpriteTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        png("Scene/Sheet.png", 128, 128);
        // One plain frame, one trimmed to 50 x 60 from a 56 x 64 picture, and one stored rotated.
        // They are loaded into the cache here, so the tests can ask for them by name.
        sheet("Scene/Sheet.plist", "Sheet.png",
              {{"stand.png", "{{0,0},{40,60}}"},
               {"attack.png", "{{40,0},{50,60}}", false, "{3,-2}", "{56,64}"},
               {"turned.png", "{{0,64},{30,20}}", true}});
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Scene/Sheet.plist");
    }
};

// A sprite that draws its own way and then the standard quad.
class CountingSprite : public Sprite {
public:
    // Construction and loading are separate steps because loading can fail. A failed sprite is
    // deleted directly, as the pool does not know it yet; a good one hands its first reference to
    // the pool, so a caller who wants to keep it must retain it or add it to a parent.
    static CountingSprite* create(const std::string& file) {
        auto* s = new CountingSprite();
        if (!s->initWithFile(file)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void draw() override {
        ++draws;
        drawQuad();
    }
    int draws = 0;
};

}  // namespace

// A source that cannot be found gives null rather than a blank sprite; Sprite::create() without
// arguments is the way to get a blank one.
TEST_F(SpriteTest, ASpriteOfAMissingImageOrFrameIsNotMade) {
    EXPECT_EQ(Sprite::create("Scene/none.png"), nullptr);
    EXPECT_EQ(Sprite::create("Scene/none.png", Rect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("none.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, FromAnImageFileAFrameNameOrATexture) {
    png("Icon/pet.png", 48, 32);
    Sprite* file = Sprite::create("Icon/pet.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), Size(48, 32));
    EXPECT_EQ(file->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(file->getTextureRect(), Rect(0, 0, 48, 32));
    // A sprite made straight from a file uses the file's path as its frame name.
    EXPECT_EQ(file->getDisplayFrameName(), "Icon/pet.png");

    Sprite* part = Sprite::create("Icon/pet.png", Rect(8, 0, 16, 16));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(16, 16));
    // Both sprites name the same file and get the very same texture object.
    EXPECT_EQ(part->getTexture(), file->getTexture());

    Sprite* framed = Sprite::createWithSpriteFrameName("attack.png");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getContentSize(), Size(56, 64));  // the untrimmed size
    EXPECT_EQ(framed->getTextureRect(), Rect(40, 0, 50, 60));
    // The offset is measured from centre to centre, while the position is the lower-left corner of
    // the trimmed part inside the full box. Half the trimmed margin is therefore added: (56 - 50)
    // / 2 = 3 across and (64 - 60) / 2 = 2 up, giving (6, 0).
    EXPECT_EQ(framed->getOffsetPosition(), Point(3 + 3, -2 + 2));
    EXPECT_EQ(framed->getDisplayFrameName(), "attack.png");

    Sprite* textured = Sprite::createWithTexture(file->getTexture(), Rect(0, 0, 10, 12));
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->getContentSize(), Size(10, 12));
    EXPECT_EQ(textured->getDisplayFrameName(), "");

    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
}

TEST_F(SpriteTest, ChangingTheDisplayFrame) {
    Sprite* s = Sprite::createWithSpriteFrameName("stand.png");
    ASSERT_NE(s, nullptr);
    SpriteFrame* stand = SpriteFrameCache::getInstance()->spriteFrameByName("stand.png");
    SpriteFrame* attack = SpriteFrameCache::getInstance()->spriteFrameByName("attack.png");
    EXPECT_TRUE(s->isFrameDisplayed(stand));
    EXPECT_FALSE(s->isFrameDisplayed(attack));

    s->setDisplayFrame(attack);
    EXPECT_TRUE(s->isFrameDisplayed(attack));
    // The sprite hands back the same frame object, not a copy.
    EXPECT_EQ(s->displayFrame(), attack);
    EXPECT_EQ(s->getContentSize(), Size(56, 64));
    EXPECT_EQ(s->getTextureRect(), Rect(40, 0, 50, 60));

    s->setDisplayFrame(SpriteFrameCache::getInstance()->spriteFrameByName("turned.png"));
    EXPECT_TRUE(s->isTextureRectRotated());
    // The size is that of the upright picture, although the frame lies turned in the texture.
    EXPECT_EQ(s->getContentSize(), Size(30, 20));

    s->setDisplayFrame(nullptr);  // ignored
    EXPECT_EQ(s->getDisplayFrameName(), "turned.png");

    // A frame of another texture brings its texture along.
    png("other.png", 8, 8);
    Sprite* other = Sprite::create("other.png");
    s->setDisplayFrame(other->displayFrame());
    EXPECT_EQ(s->getTexture(), other->getTexture());
    EXPECT_EQ(s->getContentSize(), Size(8, 8));
}

TEST_F(SpriteTest, FlippingMirrorsTheOffsetNotTheSize) {
    Sprite* s = Sprite::createWithSpriteFrameName("attack.png");
    s->setFlipX(true);
    EXPECT_TRUE(s->isFlipX());
    EXPECT_EQ(s->getContentSize(), Size(56, 64));
    // The trimmed part had a gap of 6 on its left and none on its right; mirrored, it starts at 0
    // and the gap moves to the right.
    EXPECT_EQ(s->getOffsetPosition(), Point(-3 + 3, -2 + 2));
    s->setFlipY(true);
    EXPECT_EQ(s->getOffsetPosition(), Point(-3 + 3, 2 + 2));
    s->setFlipX(false);
    s->setFlipY(false);
    // Flipping back restores the first offset, so the mirroring starts from the frame's own offset
    // and does not add up.
    EXPECT_EQ(s->getOffsetPosition(), Point(6, 0));
}

TEST_F(SpriteTest, QuadColourFollowsOpacityModifyRGB) {
    png("p.png", 2, 2);
    ASSERT_TRUE(Image::writeSolidJPEG(resourcePath("j.jpg"), 2, 2, 1, 2, 3));
    Sprite* s = Sprite::create("p.png");
    s->setColor(Color3B(200, 100, 0));
    s->setOpacity(128);
    EXPECT_TRUE(s->isOpacityModifyRGB());
    EXPECT_EQ(s->getBlendFunc(), kBlendFuncDefault);
    // With opacity modifying RGB, the colour is scaled by 128 / 255: 200 becomes 100 and 100
    // becomes 50. Without it, as below, opacity changes the alpha alone.
    EXPECT_EQ(s->getQuadColor(), Color4B(100, 50, 0, 128));
    s->setOpacityModifyRGB(false);
    EXPECT_EQ(s->getQuadColor(), Color4B(200, 100, 0, 128));

    Sprite* jpeg = Sprite::create("j.jpg");  // straight alpha
    EXPECT_FALSE(jpeg->isOpacityModifyRGB());
    EXPECT_EQ(jpeg->getBlendFunc(), kBlendFuncAlpha);

    // A blend function that was set stays when the texture changes.
    s->setBlendFunc(kBlendFuncAdditive);
    s->setTexture(jpeg->getTexture());
    EXPECT_EQ(s->getBlendFunc(), kBlendFuncAdditive);
}

TEST_F(SpriteTest, DrawingAsksGLForProgramBlendTextureAndQuad) {
    png("p.png", 2, 2);
    Sprite* s = Sprite::create("p.png");
    Scene* scene = Scene::create();
    scene->addChild(s);
    scene->addChild(Sprite::create());  // draws nothing
    director()->runWithScene(scene);
    GLRecorder& gl = GLRecorder::shared();
    // Reset after the scene is set up and just before the step, so that the counts cover a single
    // frame.
    gl.reset();
    step();
    EXPECT_EQ(gl.drawCalls(), 1u);
    const auto draws = gl.callsOf("drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].name, ShaderCache::kPositionTextureColor);
    // A triangle strip of 4 vertices starting at vertex 0, which makes the two triangles of the
    // quad.
    EXPECT_EQ(draws[0].args, (std::vector<float>{float(GL_TRIANGLE_STRIP), 0, 4}));
    EXPECT_EQ(gl.boundTexture(), s->getTexture()->getName());
    EXPECT_EQ(gl.blendFunc(), kBlendFuncDefault);
    EXPECT_EQ(gl.currentProgram(), ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor));

    s->setVisible(false);
    step();
    // The recorder was not reset, so a total that is still 1 means the hidden sprite drew nothing.
    EXPECT_EQ(gl.drawCalls(), 1u);
}

TEST_F(SpriteTest, APerSpriteProgramAndAnOverriddenDraw) {
    png("p.png", 2, 2);
    CountingSprite* s = CountingSprite::create("p.png");
    ASSERT_NE(s, nullptr);
    GLProgram* grey = GLProgram::create(kShaderPositionTextureColorVert, "void main() { /* grey */ }");
    // Attribute locations take effect at link time, so they are bound before it; uniforms can be
    // looked up once the program is linked.
    grey->addAttribute(kAttributeNamePosition, kVertexAttribPosition);
    grey->link();
    grey->updateUniforms();
    s->setShaderProgram(grey);
    Scene* scene = Scene::create();
    scene->addChild(s);
    director()->runWithScene(scene);
    step();
    EXPECT_EQ(s->draws, 1);
    EXPECT_EQ(GLRecorder::shared().currentProgram(), grey);
    // Sixteen floats show that the 4 x 4 matrix reached this program too, not just the standard
    // one.
    EXPECT_EQ(grey->getUniform(kUniformMVPMatrix).size(), 16u);
}

TEST_F(SpriteTest, TheQuadCarriesPositionsColourAndTextureCoordinates) {
    Sprite* s = Sprite::createWithSpriteFrameName("stand.png");  // (0, 0, 40, 60) of 128 x 128
    s->setColor(Color3B(200, 100, 0));
    s->setOpacity(128);
    // q is a copy, so it has to be fetched again after each change to the sprite.
    V3F_C4B_T2F_Quad q = s->getQuad();
    EXPECT_EQ(q.bl.vertices.x, 0);
    EXPECT_EQ(q.tr.vertices.x, 40);
    EXPECT_EQ(q.tr.vertices.y, 60);
    EXPECT_EQ(q.tl.colors, Color4B(100, 50, 0, 128));
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0);
    // v runs downwards from the top of the image, so the bottom corners have the larger value, 60
    // / 128, and the top ones 0.
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 60.f / 128);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 40.f / 128);
    EXPECT_FLOAT_EQ(q.tr.texCoords.v, 0);

    s->setFlipX(true);
    q = s->getQuad();
    // A horizontal flip swaps the left and right u; the picture is mirrored through its texture
    // coordinates.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 40.f / 128);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0);

    // A rotated frame: its 30 x 20 lies 20 wide and 30 high in the texture.
    s->setFlipX(false);
    s->setDisplayFrame(SpriteFrameCache::getInstance()->spriteFrameByName("turned.png"));
    q = s->getQuad();
    EXPECT_EQ(q.tr.vertices.x, 30);
    EXPECT_EQ(q.tr.vertices.y, 20);
    // The frame covers x 0 to 20 and y 64 to 94 of the sheet. Going right along the sprite goes
    // down the sheet, so br has v = 94 / 128; going up goes right, so tl has u = 20 / 128.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 64.f / 128);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 94.f / 128);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 20.f / 128);
}

TEST_F(SpriteTest, DrawingPointsTheThreeAttributesAtTheQuad) {
    png("p.png", 2, 2);
    Sprite* s = Sprite::create("p.png");
    GLRecorder& gl = GLRecorder::shared();
    gl.reset();
    // visit draws the sprite directly, without a scene or a step.
    s->visit();
    EXPECT_TRUE(gl.isVertexAttribEnabled(kVertexAttribPosition));
    EXPECT_TRUE(gl.isVertexAttribEnabled(kVertexAttribColor));
    EXPECT_TRUE(gl.isVertexAttribEnabled(kVertexAttribTexCoords));
    const auto pointers = gl.callsOf("vertexAttribPointer");
    ASSERT_EQ(pointers.size(), 3u);
    // The arguments are index, component count, type, normalized flag and stride. A vertex takes
    // 24 bytes: 12 for three position floats, 4 for the colour and 8 for two texture floats. The
    // colour alone is normalized, so that its bytes 0 to 255 reach the shader as 0 to 1.
    EXPECT_EQ(pointers[0].args, (std::vector<float>{0, 3, float(GL_FLOAT), 0, 24}));
    EXPECT_EQ(pointers[1].args, (std::vector<float>{1, 4, float(GL_UNSIGNED_BYTE), 1, 24}));
    EXPECT_EQ(pointers[2].args, (std::vector<float>{2, 2, float(GL_FLOAT), 0, 24}));
}
