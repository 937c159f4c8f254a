/*
 * Exercises the recorder that stands behind the gl* functions: it keeps the current GL state, logs
 * the calls that change it and drops those that would not. The tests issue plain GL calls or go
 * through GLProgram and ShaderCache, then read back the state and the log. Both live in one shared
 * recorder, so the fixture resets it around each test. The log is a ring bounded in calls and in
 * values, and the last tests check what it keeps and that filling it allocates no memory.
 */
#include <gtest/gtest.h>

#include "IoFixtures.h"
#include "data/AllocationCounter.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLProgram.h"

using namespace engine;

namespace {
class GLRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { GLRecorder::shared().reset(); }
    void TearDown() override { GLRecorder::shared().reset(); }
    GLRecorder& gl() { return GLRecorder::shared(); }
    std::vector<std::string> ops() {
        std::vector<std::string> out;
        for (const auto& c : gl().calls()) out.emplace_back(c.op);
        return out;
    }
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
    // The two glIsEnabled queries leave no entry; only requests that change state are logged.
    EXPECT_EQ(ops, (std::vector<std::string>{"enable", "scissor", "blendFunc", "disable"}));
    EXPECT_EQ(gl().callsOf("scissor")[0].args, (std::vector<float>{10, 20, 300, 40}));
    EXPECT_EQ(gl().callsOf("enable")[0].args, (std::vector<float>{float(GL_SCISSOR_TEST)}));
}

TEST_F(GLRecorderTest, ErrorsAreReadOnceAndLoggedInTheUsualForm) {
    LogCapture log;
    glScissor(0, 0, -1, 5);  // invalid: no box is set
    EXPECT_EQ(gl().scissorBox(), Rect());
    EXPECT_EQ(glGetError(), GL_INVALID_VALUE);
    // Reading the error clears it, so the second read finds none.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    gl().setPendingError(GL_INVALID_OPERATION);
    checkGLError("CFSpriteGray.cpp", "initWithTexture", 42);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "OpenGL error 0x0502 in CFSpriteGray.cpp initWithTexture 42\n");
    // An error is handed out once, so a further check adds no second line.
    CHECK_GL_ERROR_DEBUG();
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(GLRecorderTest, ProgramsKeepAttributesAndUniformsByName) {
    GLProgram* p = GLProgram::create(kShaderPositionTextureColorVert, "grey");
    // Attribute locations take effect when a program is linked, so they are bound before link().
    p->addAttribute(kAttributeNamePosition, kVertexAttribPosition);
    p->addAttribute(kAttributeNameColor, kVertexAttribColor);
    p->addAttribute(kAttributeNameTexCoord, kVertexAttribTexCoords);
    EXPECT_TRUE(p->link());
    p->updateUniforms();
    EXPECT_EQ(p->getAttribLocation("a_texCoord"), 2);
    EXPECT_EQ(p->getAttribLocation("a_other"), -1);

    const GLint weights = p->getUniformLocationForName("u_weights");
    // Asking again for the same name must give the same location, since callers keep it.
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
    // The value is already 0.5 from above, so this call sends nothing and only the change to 0.25
    // is logged.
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
    // Adding a program also stamps the key on it, as the getKey() check shows.
    cache->addProgram(grey, "ShaderGrey");
    EXPECT_EQ(cache->programForKey("ShaderGrey"), grey);
    EXPECT_EQ(grey->getKey(), "ShaderGrey");

    // A lost context: the standard programs are rebuilt in place.
    textured->setUniform("u_x", {1});
    cache->reloadDefaultShaders();
    // The pointer must stay the same, because whoever fetched the program earlier still holds it.
    // Its uniforms are gone after the rebuild and have to be set again.
    EXPECT_EQ(cache->programForKey(ShaderCache::kPositionTextureColor), textured);
    EXPECT_FALSE(textured->hasUniform("u_x"));
    EXPECT_TRUE(textured->isLinked());
}

TEST_F(GLRecorderTest, TheLogIsBounded) {
    // Ten calls more than the log can hold: the log stops growing at kMaxCalls, while the draw
    // counter goes on counting.
    for (std::size_t i = 0; i < GLRecorder::kMaxCalls + 10; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(gl().calls().size(), GLRecorder::kMaxCalls);
    EXPECT_EQ(gl().drawCalls(), GLRecorder::kMaxCalls + 10);
}

TEST_F(GLRecorderTest, StateAlreadyInForceAsksTheDriverNothing) {
    // A fresh context holds GL's initial state: those calls change nothing.
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisableVertexAttribArray(kVertexAttribColor);
    EXPECT_TRUE(ops().empty());

    GLProgram* p = GLProgram::create("v", "f");
    const V3F_C4B_T2F vertices[4] = {};
    // The second pass repeats the first exactly, so its five calls must add nothing to the log.
    for (int twice = 0; twice < 2; ++twice) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, 7);
        glEnableVertexAttribArray(kVertexAttribColor);
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, true, 24, &vertices[0].colors);
        p->use();
    }
    glDisableVertexAttribArray(kVertexAttribColor);
    glBindTexture(GL_TEXTURE_2D, 8);
    // The same attribute counts as changed when any part of its description differs: here the
    // address moves by one vertex, and in the next call only the normalise flag changes. Together
    // with the five calls of the first pass and the two above, that makes nine entries.
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, true, 24, &vertices[1].colors);   // elsewhere
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, false, 24, &vertices[1].colors);  // read otherwise
    EXPECT_EQ(ops(), (std::vector<std::string>{"blendFunc", "bindTexture", "enableVertexAttrib", "vertexAttribPointer",
                                               "useProgram", "disableVertexAttrib", "bindTexture",
                                               "vertexAttribPointer", "vertexAttribPointer"}));
    EXPECT_EQ(gl().blendFunc(), kBlendFuncAdditive);
    EXPECT_EQ(gl().boundTexture(), 8u);
    EXPECT_FALSE(gl().isVertexAttribEnabled(kVertexAttribColor));
    EXPECT_EQ(gl().currentProgram(), p);

    // A program rebuilt in place is another GL program: it is used again.
    gl().clearCalls();
    // The object is the same and was already in use, so comparing pointers alone would skip the
    // use() that follows and leave the rebuilt program unbound.
    p->initWithVertexShaderByteArray("v", "f");
    p->use();
    EXPECT_EQ(ops(), (std::vector<std::string>{"useProgram"}));
}

TEST_F(GLRecorderTest, AnUnknownStateIsSetWhateverItWas) {
    GLProgram* p = GLProgram::create("v", "f");
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, 7);
    glEnableVertexAttribArray(kVertexAttribColor);
    const Vertex3F corner;
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, false, 24, &corner);
    p->use();
    p->setUniform("u_alpha", {0.5f});
    // Invalidating forgets what is in force without changing the wanted values. Every call below
    // must then go through, even those that repeat the old value.
    gl().invalidateStateCache();
    gl().clearCalls();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, 7);
    glEnableVertexAttribArray(kVertexAttribColor);
    // This attribute was never enabled, yet the call is logged: an unknown state cannot be assumed
    // to be off.
    glDisableVertexAttribArray(kVertexAttribPosition);
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, false, 24, &corner);
    p->use();
    // The remembered uniform values are forgotten too, so the same 0.5 is sent again.
    p->setUniform("u_alpha", {0.5f});
    EXPECT_EQ(ops(), (std::vector<std::string>{"blendFunc", "bindTexture", "enableVertexAttrib", "disableVertexAttrib",
                                               "vertexAttribPointer", "useProgram", "uniform"}));
}

TEST_F(GLRecorderTest, TheLogKeepsTheLatestCallsWithTheirValues) {
    // Calls of sixteen values: the value ring holds the latest kMaxValues / 16 of them.
    const GLName matrix = GLName::intern("u_matrix");
    // Here the values run out before the calls do, which holds only while kMaxCalls is not smaller
    // than this quotient.
    const std::size_t fit = GLRecorder::kMaxValues / 16;
    for (std::size_t i = 0; i < fit + 100; ++i) {
        std::vector<float> m(16, static_cast<float>(i));
        // A marker in the last slot shows that a call's sixteen values stay together when the ring
        // wraps round.
        m[15] = -1.f;
        gl().record("uniform", m.data(), m.size(), matrix);
    }
    std::vector<GLRecorder::Call> calls = gl().calls();
    ASSERT_EQ(calls.size(), fit);
    EXPECT_EQ(calls.front().args.size(), 16u);
    // Of fit + 100 calls the first 100 were overwritten, so the oldest one left carries 100 and
    // the newest fit + 99.
    EXPECT_EQ(calls.front().args[0], 100.f);
    EXPECT_EQ(calls.front().args[15], -1.f);
    EXPECT_EQ(calls.back().args[14], static_cast<float>(fit + 99));
    EXPECT_EQ(calls.back().name, "u_matrix");

    // Calls of few values: the call ring holds the latest kMaxCalls, the oldest go first.
    for (std::size_t i = 0; i < GLRecorder::kMaxCalls; ++i) glClearColor(static_cast<float>(i), 0, 0, 1);
    calls = gl().calls();
    ASSERT_EQ(calls.size(), GLRecorder::kMaxCalls);
    EXPECT_EQ(calls.front().op, "clearColor");
    EXPECT_EQ(calls.front().args, (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(calls.back().args, (std::vector<float>{float(GLRecorder::kMaxCalls - 1), 0, 0, 1}));
    EXPECT_EQ(gl().callsOf("uniform").size(), 0u);
}

TEST_F(GLRecorderTest, RecordingAllocatesNothing) {
    GLProgram* p = GLProgram::create("v", "f");
    p->setKey("ShaderOfTheTest");
    // The location is looked up beforehand, so that the name lookup stays out of the measured
    // part.
    const GLint alpha = p->getUniformLocationForName("u_alpha");
    auto drawSome = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            p->use();
            // The value changes on every turn, as the texture does within a run, so these calls
            // reach the log instead of being skipped as repeats.
            p->setUniformLocationWith1f(alpha, static_cast<float>(i % 7));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(i % 3 + 1));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    };
    drawSome(10);  // the uniform's storage
    // Read after the warm-up, since the first setting of a uniform may allocate its storage.
    const std::size_t before = testsupport::allocationCount();
    drawSome(GLRecorder::kMaxCalls);  // past the end of the ring
    // Compared before callsOf() below, which builds a vector and would itself allocate.
    EXPECT_EQ(testsupport::allocationCount(), before);
    // A draw is logged under the key of the program in use.
    EXPECT_EQ(gl().callsOf("drawArrays").back().name, "ShaderOfTheTest");
}
