#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class GLProgram;

// The GL state the game code asks for. There is no GPU here: these calls
// keep the state a real context would keep and append each call that would
// reach the driver to the recorder, so tests can see what was asked. Render
// thread only.
using GLenum = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;

constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_VALUE = 0x0501;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_DST_ALPHA = 0x0304;
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr GLenum GL_DST_COLOR = 0x0306;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_FLOAT = 0x1406;

// One vertex of a textured quad as GL reads it: 24 bytes.
struct Vertex3F {
    float x = 0.f, y = 0.f, z = 0.f;
};
struct Tex2F {
    float u = 0.f, v = 0.f;
};
struct V3F_C4B_T2F {
    Vertex3F vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "a quad vertex is 24 bytes");
// Corners in triangle-strip order.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F bl, br, tl, tr;
};

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};
// Premultiplied textures.
inline const BlendFunc kBlendFuncDefault{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// Straight alpha.
inline const BlendFunc kBlendFuncAlpha{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// Stamps add up (source alpha, one).
inline const BlendFunc kBlendFuncAdditive{GL_SRC_ALPHA, GL_ONE};

// A name the GL log can keep for good: program keys and uniform names are
// interned once, when the program or the location is made, so recording one
// copies nothing.
class GLName {
public:
    constexpr GLName() = default;
    static GLName intern(std::string_view text);
    constexpr std::string_view view() const { return m_text; }

private:
    explicit constexpr GLName(std::string_view text) : m_text(text) {}
    std::string_view m_text;
};

// What reached the driver, in order, and the state it holds. The gl*
// functions below are the GL layer: each keeps the state a context keeps
// and passes on (records) only the calls that change it: a program, blend
// function, texture, vertex attribute or attribute pointer already in force
// asks nothing. The log is a ring of the latest kMaxCalls calls (a uniform
// only when its value changes) with their values in a ring of kMaxValues;
// both are made once, so recording allocates nothing. The counters and the
// state cover the whole run.
class GLRecorder {
public:
    static GLRecorder& shared() {
        static GLRecorder recorder;
        return recorder;
    }

    // One call as tests see it.
    struct Call {
        std::string_view op;      // "enable", "disable", "scissor", "blendFunc", "useProgram", "uniform",
                                  // "bindTexture", "enableVertexAttrib", "disableVertexAttrib",
                                  // "vertexAttribPointer", "drawArrays", "clearColor", "bindFramebuffer"
        std::vector<float> args;  // numeric arguments
        std::string name;         // the program key or uniform name where there is one
    };
    static constexpr std::size_t kMaxCalls = 65536;
    // Eight values a call on average; a call beyond keeps its first kMaxValues.
    static constexpr std::size_t kMaxValues = 8 * kMaxCalls;

    // The calls in the log, oldest first (a copy, for tests).
    std::vector<Call> calls() const;
    // The calls with this op, oldest first.
    std::vector<Call> callsOf(std::string_view op) const;
    void clearCalls() { m_count = 0; }

    bool isEnabled(GLenum capability) const;
    // The scissor box last set, in frame pixels (origin bottom left).
    const Rect& scissorBox() const { return m_scissorBox; }
    const BlendFunc& blendFunc() const { return m_blendFunc; }
    GLuint boundTexture() const { return m_texture; }
    bool isVertexAttribEnabled(GLuint index) const;
    GLProgram* currentProgram() const { return m_program.get(); }
    std::size_t drawCalls() const { return m_drawCalls; }
    // Moves on with every reset and invalidation: program state (uniform
    // values) kept from an earlier context is not known to be in force.
    std::uint64_t contextGeneration() const { return m_contextGeneration; }
    // The error the next glGetError returns (tests simulate a failing call).
    void setPendingError(GLenum error) { m_pendingError = error; }

    // Back to a fresh context: GL's initial state (nothing enabled, blend
    // function (ONE, ZERO), no texture, no program, attributes off and
    // pointing nowhere), no log, no counts.
    void reset();
    // The context's state is no longer known (it was lost, or other code
    // touched it): the next program, uniform value, blend function, texture,
    // attribute and attribute pointer asked for reach the driver whatever
    // they are. The texture and program read as none until then.
    void invalidateStateCache();

    // For the GL layer. `op` is a string literal.
    void record(std::string_view op, std::initializer_list<float> args, GLName name = {}) {
        record(op, args.begin(), args.size(), name);
    }
    void record(std::string_view op, const float* args, std::size_t count, GLName name = {});
    void setEnabled(GLenum capability, bool enabled);
    void setScissorBox(const Rect& box) { m_scissorBox = box; }
    // Each of these keeps the new state and says whether it differs from the
    // state known to be in force (so whether the call must reach the driver).
    bool changeBlendFunc(const BlendFunc& f);
    bool changeBoundTexture(GLuint texture);
    bool changeVertexAttribEnabled(GLuint index, bool enabled);
    // Where an attribute's values are read from and how.
    struct AttribPointer {
        GLint size = 4;
        GLenum type = GL_FLOAT;
        bool normalized = false;
        GLsizei stride = 0;
        const void* pointer = nullptr;
        bool operator==(const AttribPointer& o) const {
            return size == o.size && type == o.type && normalized == o.normalized && stride == o.stride &&
                   pointer == o.pointer;
        }
    };
    static constexpr GLuint kMaxVertexAttribs = 16;
    bool changeVertexAttribPointer(GLuint index, const AttribPointer& pointer);
    bool changeProgram(GLProgram* program);
    void countDraw() { ++m_drawCalls; }
    GLenum takeError();

private:
    GLRecorder();
    ~GLRecorder();

    // A call in the ring: its values are kMaxValues-ring positions from
    // `firstValue` (counted from the start of the run, so never reused).
    struct Entry {
        const char* op;
        const char* name;
        std::uint32_t opSize;
        std::uint32_t nameSize;
        std::uint64_t firstValue;
        std::uint32_t valueCount;
    };
    Call callAt(std::size_t index) const;
    const Entry& entryAt(std::size_t index) const { return m_entries[(m_first + index) & (kMaxCalls - 1)]; }
    void dropOldest();

    std::unique_ptr<Entry[]> m_entries;
    std::unique_ptr<float[]> m_values;
    std::size_t m_first = 0;  // the oldest call's slot
    std::size_t m_count = 0;
    std::uint64_t m_valuesEnd = 0;  // values written in the whole run

    std::vector<GLenum> m_enabled;
    Rect m_scissorBox;
    BlendFunc m_blendFunc;
    GLuint m_texture = 0;
    unsigned int m_vertexAttribs = 0;  // bit per index
    AttribPointer m_attribPointers[kMaxVertexAttribs];
    RefPtr<GLProgram> m_program;
    GLuint m_programId = 0;
    // What of the state above is known to be in force in the context.
    bool m_blendKnown = true;
    bool m_textureKnown = true;
    bool m_programKnown = true;
    unsigned int m_vertexAttribsKnown = ~0u;   // bit per index
    unsigned int m_attribPointersKnown = ~0u;  // bit per index
    std::uint64_t m_contextGeneration = 0;
    std::size_t m_drawCalls = 0;
    GLenum m_pendingError = GL_NO_ERROR;
};

void glEnable(GLenum capability);
void glDisable(GLenum capability);
bool glIsEnabled(GLenum capability);
void glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void glBlendFunc(GLenum src, GLenum dst);
void glBindTexture(GLenum target, GLuint texture);
void glEnableVertexAttribArray(GLuint index);
void glDisableVertexAttribArray(GLuint index);
// The pointer is compared, never read (headless nothing reads the vertices):
// pointing an attribute where it points already asks nothing, the vertices
// there are read at the draw.
void glVertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, const void* pointer);
void glClearColor(float r, float g, float b, float a);
void glDrawArrays(GLenum mode, GLint first, GLsizei count);
// Returns and clears the error flag.
GLenum glGetError();

// Where a draw puts its vertices: one buffer at one place for every draw, so
// that the attribute pointers stay as they are from draw to draw. Room for
// `count` vertices (at most kMaxStagedVertices), valid until the next call.
constexpr std::size_t kMaxStagedVertices = 64;
V3F_C4B_T2F* stagedVertices(std::size_t count);

// The whole frame pixels covering `frame`, rounded outwards; float noise of a
// thousandth of a pixel adds none.
Rect pixelsCovering(const Rect& frame);

// Clips the draws of its lifetime to `box` (frame pixels, as glScissor takes
// them): inside a clipping already in force, to the part of `box` within it.
// On leaving, the state found is back: the outer box, or the test off.
class ScissorScope {
public:
    explicit ScissorScope(const Rect& box);
    ~ScissorScope();
    ScissorScope(const ScissorScope&) = delete;
    ScissorScope& operator=(const ScissorScope&) = delete;

private:
    bool m_outerOn;
    Rect m_outer;
};

// Logs a pending GL error as "OpenGL error 0x%04X in %s %s %d\n".
void checkGLError(const char* file, const char* function, int line);

}  // namespace engine

#define CHECK_GL_ERROR_DEBUG() ::engine::checkGLError(__FILE__, __func__, __LINE__)
