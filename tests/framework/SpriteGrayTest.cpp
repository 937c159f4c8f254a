/*
 * Checks the grey sprite from its shader text to the GL calls it makes. Each test writes a
 * one-pixel picture into the temporary folder and creates the sprite from it. GLRecorder then
 * stands between sprite and assertions: it keeps the calls made and the state left behind, and can
 * hand out an error. No pixel is rendered; the grey value is worked out on the CPU from weights
 * read out of the shader source.
 */
#include <gmock/gmock.h>

#include <regex>

#include "CoreFramework/CFSpriteGray.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLProgram.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Image.h"
#include "support/ScreenTest.h"

using namespace engine;
using coreframework::CFSpriteGray;
using ::testing::ElementsAre;

namespace {

struct Texel {
    float r, g, b, a;
};

class SpriteGray : public testkit::ScreenTest {
protected:
    // A 1 x 1 picture of one colour in the test's folder.
    std::string picture(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Makes the bare file name resolvable, which is why callers can pass the returned name
        // straight to create().
        FileUtils::getInstance()->addSearchPath(tempDir());
        EXPECT_TRUE(Image::writeSolidPNG(tempDir() + "/" + name, 1, 1, r, g, b));
        return name;
    }

    // The grey the fragment shader gives a texel: it takes the luma weights
    // from the shader's text and checks the output is grey with the texel's alpha.
    static std::vector<float> shade(const std::string& source, const Texel& texel) {
        // Searches the shader for the exact text of its two key statements and gives an empty
        // vector when either is missing. A rewording of the shader therefore fails the size check
        // in the test, even if the result on screen is the same.
        std::smatch m;
        const std::regex weights(R"(float grey = dot\(texel\.rgb, vec3\(([0-9.]+), ([0-9.]+), ([0-9.]+)\)\);)");
        if (!std::regex_search(source, m, weights)) return {};
        if (source.find("gl_FragColor = vec4(grey, grey, grey, texel.a);") == std::string::npos) return {};
        // For pure red with weight 0.299 this is 1 * 0.299 + 0 + 0 = 0.299.
        const float grey = texel.r * std::stof(m[1]) + texel.g * std::stof(m[2]) + texel.b * std::stof(m[3]);
        return {grey, grey, grey, texel.a};
    }
};

}  // namespace

TEST_F(SpriteGray, IsNotMadeOfAMissingImage) { EXPECT_EQ(CFSpriteGray::create("Scene/none.png"), nullptr); }

TEST_F(SpriteGray, DrawsWithItsOwnGreyProgram) {
    CFSpriteGray* sprite = CFSpriteGray::create(picture("red.png", 255, 0, 0));
    ASSERT_NE(sprite, nullptr);
    GLProgram* program = sprite->getShaderProgram();
    ASSERT_NE(program, nullptr);
    // A sprite that fell back to the shared texture-and-colour program would still draw, but in
    // colour.
    EXPECT_NE(program, ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor));
    EXPECT_EQ(program->getVertexSource(), kShaderPositionTextureColorVert);
    EXPECT_EQ(program->getFragmentSource(), CFSpriteGray::kGrayFragmentShader);
    // These three locations must agree with the indices of the vertexAttribPointer calls checked
    // below.
    EXPECT_EQ(program->getAttribLocation("a_position"), 0);
    EXPECT_EQ(program->getAttribLocation("a_color"), 1);
    EXPECT_EQ(program->getAttribLocation("a_texCoord"), 2);
    EXPECT_TRUE(program->isLinked());
    EXPECT_EQ(sprite->getContentSize(), Size(1, 1));

    GLRecorder& gl = GLRecorder::shared();
    // Clears the recorder before the first draw, so that draw has to set up everything;
    // clearCalls() further down drops the call list alone and the second draw finds the state
    // still set.
    gl.reset();
    sprite->visit();
    std::vector<std::string> ops;
    for (const GLRecorder::Call& c : gl.calls()) ops.emplace_back(c.op);
    // The order matters here as well as the set: program and matrix, then texture and attributes,
    // all ahead of the draw.
    EXPECT_THAT(ops, ElementsAre("enableVertexAttrib", "enableVertexAttrib", "enableVertexAttrib", "blendFunc",
                                 "useProgram", "uniform", "bindTexture", "vertexAttribPointer", "vertexAttribPointer",
                                 "vertexAttribPointer", "drawArrays"));
    EXPECT_EQ(gl.drawCalls(), 1u);
    EXPECT_EQ(gl.currentProgram(), program);
    EXPECT_EQ(gl.boundTexture(), sprite->getTexture()->getName());
    EXPECT_EQ(gl.blendFunc(), sprite->getBlendFunc());
    for (GLuint i : {0u, 1u, 2u}) EXPECT_TRUE(gl.isVertexAttribEnabled(i));
    const std::vector<GLRecorder::Call> pointers = gl.callsOf("vertexAttribPointer");
    ASSERT_EQ(pointers.size(), 3u);
    // index, size, type, normalised, stride
    EXPECT_THAT(pointers[0].args, ElementsAre(0, 3, GL_FLOAT, 0, 24));
    EXPECT_THAT(pointers[1].args, ElementsAre(1, 4, GL_UNSIGNED_BYTE, 1, 24));
    EXPECT_THAT(pointers[2].args, ElementsAre(2, 2, GL_FLOAT, 0, 24));
    // Four vertices in a strip make the two triangles of the quad.
    EXPECT_THAT(gl.callsOf("drawArrays").front().args, ElementsAre(GL_TRIANGLE_STRIP, 0, 4));

    // Drawn again, its program, matrix, blend function, texture and attributes
    // are in force (the attributes point at its quad again unless it lies where it lay).
    gl.clearCalls();
    sprite->visit();
    ops.clear();
    for (const GLRecorder::Call& c : gl.calls())
        if (c.op != "vertexAttribPointer") ops.emplace_back(c.op);
    EXPECT_THAT(ops, ElementsAre("drawArrays"));
}

TEST_F(SpriteGray, ShowsTheLumaOfEachTexelWhateverItsColour) {
    CFSpriteGray* sprite = CFSpriteGray::create(picture("red.png", 255, 0, 0));
    ASSERT_NE(sprite, nullptr);
    const std::string& source = sprite->getShaderProgram()->getFragmentSource();
    const std::vector<float> red = shade(source, Texel{1, 0, 0, 1});
    // Guards the indexing below, since shade() returns nothing for a shader it can't read.
    ASSERT_EQ(red.size(), 4u);
    EXPECT_FLOAT_EQ(red[0], 0.299f);
    EXPECT_FLOAT_EQ(red[1], 0.299f);
    EXPECT_FLOAT_EQ(red[2], 0.299f);
    EXPECT_FLOAT_EQ(red[3], 1.f);
    EXPECT_FLOAT_EQ(shade(source, Texel{1, 1, 1, 0.5f})[0], 1.f);
    EXPECT_FLOAT_EQ(shade(source, Texel{1, 1, 1, 0.5f})[3], 0.5f);
    // The vertex colour (the sprite's colour and opacity) takes no part.
    sprite->setColor(Color3B(0, 0, 255));
    sprite->setOpacity(10);
    // The class [^;]* keeps the match inside one statement, so a use of the vertex colour
    // elsewhere in the shader doesn't count.
    EXPECT_EQ(std::regex_search(source, std::regex(R"(gl_FragColor[^;]*v_fragmentColor)")), false);
}

TEST_F(SpriteGray, ReportsGLErrorsWhileItBuildsItsProgramAndGoesOn) {
    const std::string file = picture("blue.png", 0, 0, 255);
    // Set after the picture is written and just before create(), so the error is waiting when the
    // program is built.
    GLRecorder::shared().setPendingError(GL_INVALID_OPERATION);
    CFSpriteGray* sprite = CFSpriteGray::create(file);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getShaderProgram()->isLinked());
    std::vector<std::string> errors;
    // Keeps the lines that begin with the prefix; other log output is of no interest here.
    for (const std::string& line : logLines())
        if (line.rfind("OpenGL error", 0) == 0) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u);
    // GL_INVALID_OPERATION is 0x0502. MatchesRegex compares the whole line, so the closing line
    // break has to be in the pattern.
    EXPECT_THAT(errors[0],
                ::testing::MatchesRegex("OpenGL error 0x0502 in .*CFSpriteGray\\.cpp initWithTexture [0-9]+\n"));
}
