#include <gtest/gtest.h>

#include "IoFixtures.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLProgram.h"

using namespace engine;

namespace {
class GLRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { GLRecorder::shared().reset(); }
    void TearDown() override { GLRecorder::shared().reset(); }
    GLRecorder& gl() { return GLRecorder::shared(); }
};
}  // namespace

TEST_F(GLRecorderTest, KeepsStateAndTheOrderOfRequests) {
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 20, 300, 40);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(gl().scissorBox(), Rect(10, 20, 300, 40));
    EXPECT_EQ(gl().blendFunc(), kBlendFuncAdditive);

    std::vector<std::string> ops;
    for (const auto& c : gl().calls()) ops.emplace_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"enable", "scissor", "blendFunc", "disable"}));
    EXPECT_EQ(gl().callsOf("scissor")[0].args, (std::vector<float>{10, 20, 300, 40}));
    EXPECT_EQ(gl().callsOf("enable")[0].args, (std::vector<float>{float(GL_SCISSOR_TEST)}));
}

TEST_F(GLRecorderTest, ErrorsAreReadOnceAndLoggedInTheUsualForm) {
    LogCapture log;
    glScissor(0, 0, -1, 5);  // invalid: no box is set
    EXPECT_EQ(gl().scissorBox(), Rect());
    EXPECT_EQ(glGetError(), GL_INVALID_VALUE);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    gl().setPendingError(GL_INVALID_OPERATION);
    checkGLError("CFSpriteGray.cpp", "initWithTexture", 42);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "OpenGL error 0x0502 in CFSpriteGray.cpp initWithTexture 42\n");
    CHECK_GL_ERROR_DEBUG();
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(GLRecorderTest, ProgramsKeepAttributesAndUniformsByName) {
    GLProgram* p = GLProgram::create(kShaderPositionTextureColorVert, "grey");
    p->addAttribute(kAttributeNamePosition, kVertexAttribPosition);
    p->addAttribute(kAttributeNameColor, kVertexAttribColor);
    p->addAttribute(kAttributeNameTexCoord, kVertexAttribTexCoords);
    EXPECT_TRUE(p->link());
    p->updateUniforms();
    EXPECT_EQ(p->getAttribLocation("a_texCoord"), 2);
    EXPECT_EQ(p->getAttribLocation("a_other"), -1);

    const GLint weights = p->getUniformLocationForName("u_weights");
    EXPECT_EQ(p->getUniformLocationForName("u_weights"), weights);
    p->setUniformLocationWith3f(weights, 0.299f, 0.587f, 0.114f);
    EXPECT_EQ(p->getUniform("u_weights"), (std::vector<float>{0.299f, 0.587f, 0.114f}));
    p->setUniform("u_alpha", {0.5f});
    EXPECT_TRUE(p->hasUniform("u_alpha"));
    EXPECT_FALSE(p->hasUniform("u_never"));
    EXPECT_TRUE(p->getUniform("u_never").empty());

    p->setUniformLocationWith1f(999, 1.f);  // no such location
    EXPECT_EQ(glGetError(), GL_INVALID_OPERATION);

    // Setting the same value again asks GL nothing new.
    gl().clearCalls();
    p->setUniform("u_alpha", {0.5f});
    p->setUniform("u_alpha", {0.25f});
    EXPECT_EQ(gl().callsOf("uniform").size(), 1u);

    p->use();
    EXPECT_EQ(gl().currentProgram(), p);
}

TEST_F(GLRecorderTest, TheShaderCacheHoldsTheStandardProgramsAndOthersByKey) {
    ShaderCache* cache = ShaderCache::getInstance();
    GLProgram* textured = cache->programForKey(ShaderCache::kPositionTextureColor);
    ASSERT_NE(textured, nullptr);
    EXPECT_TRUE(textured->isLinked());
    EXPECT_EQ(textured->getKey(), ShaderCache::kPositionTextureColor);
    EXPECT_EQ(textured->getAttribLocation(kAttributeNameTexCoord), int(kVertexAttribTexCoords));
    ASSERT_NE(cache->programForKey(ShaderCache::kPositionColor), nullptr);
    EXPECT_EQ(cache->programForKey("none"), nullptr);

    GLProgram* grey = GLProgram::create("v", "f");
    cache->addProgram(grey, "ShaderGrey");
    EXPECT_EQ(cache->programForKey("ShaderGrey"), grey);
    EXPECT_EQ(grey->getKey(), "ShaderGrey");

    // A lost context: the standard programs are rebuilt in place.
    textured->setUniform("u_x", {1});
    cache->reloadDefaultShaders();
    EXPECT_EQ(cache->programForKey(ShaderCache::kPositionTextureColor), textured);
    EXPECT_FALSE(textured->hasUniform("u_x"));
    EXPECT_TRUE(textured->isLinked());
}

TEST_F(GLRecorderTest, TheLogIsBounded) {
    for (std::size_t i = 0; i < GLRecorder::kMaxCalls + 10; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(gl().calls().size(), GLRecorder::kMaxCalls);
    EXPECT_EQ(gl().drawCalls(), GLRecorder::kMaxCalls + 10);
}
