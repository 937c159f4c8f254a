/*
 * Keeps GL state in memory and logs the calls made on it. The gl* functions work on one shared
 * GLRecorder: its change* methods compare a request with the value kept and a flag saying whether
 * that value is known, and a repeated request is not logged, while enable, disable and scissor are
 * logged each time. The log is two rings, one of calls and one of their numbers, and record drops
 * the oldest calls when either runs out of room. ScissorScope nests clipping on top, reading the
 * outer state back from the recorder.
 */
#include "engine/gl/GL.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/gl/GLProgram.h"

namespace engine {

GLName GLName::intern(std::string_view text) {
    if (text.empty()) return GLName();
    // Node-based: a kept name never moves. Names are few (program keys,
    // uniform names) and live as long as the process.
    static std::mutex mutex;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    // For a text already known emplace returns the existing string, so equal texts share one and
    // the view points into the set.
    return GLName(*names.emplace(text).first);
}

// The rings are not cleared: a page is touched when a call first lands on it.
GLRecorder::GLRecorder() : m_entries(new Entry[kMaxCalls]), m_values(new float[kMaxValues]) { reset(); }
GLRecorder::~GLRecorder() = default;

// A power of two shares no bit with the number below it, so masking equals the remainder: position
// 65536 & 65535 is slot 0.
static_assert((GLRecorder::kMaxCalls & (GLRecorder::kMaxCalls - 1)) == 0, "the call ring wraps by a mask");
static_assert((GLRecorder::kMaxValues & (GLRecorder::kMaxValues - 1)) == 0, "the value ring wraps by a mask");

// index counts from the oldest call and must be below m_count. Each value position is masked on
// its own, so arguments that run over the end of the ring come out in order.
GLRecorder::Call GLRecorder::callAt(std::size_t index) const {
    const Entry& e = entryAt(index);
    Call call;
    call.op = std::string_view(e.op, e.opSize);
    call.args.resize(e.valueCount);
    for (std::uint32_t i = 0; i < e.valueCount; ++i) call.args[i] = m_values[(e.firstValue + i) & (kMaxValues - 1)];
    call.name.assign(e.name, e.nameSize);
    return call;
}

std::vector<GLRecorder::Call> GLRecorder::calls() const {
    std::vector<Call> out;
    out.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i) out.push_back(callAt(i));
    return out;
}

std::vector<GLRecorder::Call> GLRecorder::callsOf(std::string_view op) const {
    std::vector<Call> out;
    for (std::size_t i = 0; i < m_count; ++i) {
        const Entry& e = entryAt(i);
        if (std::string_view(e.op, e.opSize) == op) out.push_back(callAt(i));
    }
    return out;
}

bool GLRecorder::isEnabled(GLenum capability) const {
    return std::find(m_enabled.begin(), m_enabled.end(), capability) != m_enabled.end();
}

void GLRecorder::reset() {
    // An empty count is enough to drop the log. m_first and m_valuesEnd run on, as value positions
    // must keep rising.
    m_count = 0;
    m_enabled.clear();
    m_scissorBox = Rect();
    // Spelled out because a default BlendFunc is (ONE, ONE_MINUS_SRC_ALPHA).
    m_blendFunc = BlendFunc{GL_ONE, GL_ZERO};
    m_texture = 0;
    m_vertexAttribs = 0;
    for (AttribPointer& p : m_attribPointers) p = AttribPointer();
    m_program = nullptr;
    m_programId = 0;
    // A fresh context's state is known, so asking for (ONE, ZERO) right after a reset logs
    // nothing; after invalidateStateCache it is logged.
    m_blendKnown = m_textureKnown = m_programKnown = true;
    m_vertexAttribsKnown = ~0u;
    m_attribPointersKnown = ~0u;
    ++m_contextGeneration;
    m_drawCalls = 0;
    m_pendingError = GL_NO_ERROR;
}

void GLRecorder::invalidateStateCache() {
    m_texture = 0;
    m_program = nullptr;
    m_programId = 0;
    // Capabilities and the scissor box need no such flag, since their calls are logged whatever
    // the state.
    m_blendKnown = m_textureKnown = m_programKnown = false;
    m_vertexAttribsKnown = 0;
    m_attribPointersKnown = 0;
    ++m_contextGeneration;
    record("invalidateStateCache", {});
}

// Needs m_count above zero. The call's numbers stay in the value ring until they are written over.
void GLRecorder::dropOldest() {
    m_first = (m_first + 1) & (kMaxCalls - 1);
    --m_count;
}

void GLRecorder::record(std::string_view op, const float* args, std::size_t count, GLName name) {
    count = std::min(count, kMaxValues);
    const std::uint64_t first = m_valuesEnd;
    for (std::size_t i = 0; i < count; ++i) m_values[(first + i) & (kMaxValues - 1)] = args[i];
    // Positions count up for the whole run. With 524288 slots and m_valuesEnd at 524300, those
    // below 12 are overwritten, so a call starting at 10 goes even if its last values survive.
    m_valuesEnd += count;
    // The oldest calls whose values were written over leave the log.
    const std::uint64_t oldestKept = m_valuesEnd > kMaxValues ? m_valuesEnd - kMaxValues : 0;
    while (m_count > 0 && m_entries[m_first].firstValue < oldestKept) dropOldest();
    // Without a free slot the new entry would land on the oldest one while m_first still pointed
    // there.
    if (m_count == kMaxCalls) dropOldest();
    Entry& e = m_entries[(m_first + m_count) & (kMaxCalls - 1)];
    ++m_count;
    // Only pointers are stored, so the texts must outlive the log, as literals and interned names
    // do.
    e.op = op.data();
    e.opSize = static_cast<std::uint32_t>(op.size());
    e.name = name.view().data();
    e.nameSize = static_cast<std::uint32_t>(name.view().size());
    e.firstValue = first;
    e.valueCount = static_cast<std::uint32_t>(count);
}

// Keeps each capability in the list once, so a single erase is enough to turn it off.
void GLRecorder::setEnabled(GLenum capability, bool enabled) {
    auto it = std::find(m_enabled.begin(), m_enabled.end(), capability);
    if (enabled && it == m_enabled.end()) m_enabled.push_back(capability);
    if (!enabled && it != m_enabled.end()) m_enabled.erase(it);
}

// The range test comes first because shifting a 32-bit value by 32 or more is undefined.
bool GLRecorder::isVertexAttribEnabled(GLuint index) const { return index < 32 && (m_vertexAttribs >> index) & 1u; }

bool GLRecorder::changeBlendFunc(const BlendFunc& f) {
    if (m_blendKnown && m_blendFunc == f) return false;
    m_blendFunc = f;
    m_blendKnown = true;
    return true;
}

bool GLRecorder::changeBoundTexture(GLuint texture) {
    if (m_textureKnown && m_texture == texture) return false;
    m_texture = texture;
    m_textureKnown = true;
    return true;
}

bool GLRecorder::changeVertexAttribEnabled(GLuint index, bool enabled) {
    const unsigned int bit = 1u << index;
    // The kept bit counts only while known: after an invalidation, disabling an attribute that is
    // already off still reaches the log.
    if ((m_vertexAttribsKnown & bit) && isVertexAttribEnabled(index) == enabled) return false;
    m_vertexAttribsKnown |= bit;
    if (enabled) {
        m_vertexAttribs |= bit;
    } else {
        m_vertexAttribs &= ~bit;
    }
    return true;
}

bool GLRecorder::changeVertexAttribPointer(GLuint index, const AttribPointer& pointer) {
    if (index >= kMaxVertexAttribs) return true;  // not kept
    const unsigned int bit = 1u << index;
    if ((m_attribPointersKnown & bit) && m_attribPointers[index] == pointer) return false;
    m_attribPointers[index] = pointer;
    m_attribPointersKnown |= bit;
    return true;
}

bool GLRecorder::changeProgram(GLProgram* program) {
    // A program rebuilt in place has a new name: it must be used again.
    const GLuint id = program ? program->getProgram() : 0;
    // After an invalidation the kept program is null, yet asking for null still returns true
    // because m_programKnown is false.
    if (m_programKnown && m_program.get() == program && m_programId == id) return false;
    m_program = program;
    m_programId = id;
    m_programKnown = true;
    return true;
}

GLenum GLRecorder::takeError() {
    const GLenum e = m_pendingError;
    m_pendingError = GL_NO_ERROR;
    return e;
}

void glEnable(GLenum capability) {
    GLRecorder& r = GLRecorder::shared();
    r.setEnabled(capability, true);
    r.record("enable", {static_cast<float>(capability)});
}

void glDisable(GLenum capability) {
    GLRecorder& r = GLRecorder::shared();
    r.setEnabled(capability, false);
    r.record("disable", {static_cast<float>(capability)});
}

bool glIsEnabled(GLenum capability) { return GLRecorder::shared().isEnabled(capability); }

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    GLRecorder& r = GLRecorder::shared();
    // As in GL, a refused call leaves the box as it was; it is not logged either.
    if (width < 0 || height < 0) {
        r.setPendingError(GL_INVALID_VALUE);
        return;
    }
    const Rect box(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
    r.setScissorBox(box);
    r.record("scissor", {box.origin.x, box.origin.y, box.size.width, box.size.height});
}

void glBlendFunc(GLenum src, GLenum dst) {
    GLRecorder& r = GLRecorder::shared();
    if (r.changeBlendFunc(BlendFunc{src, dst}))
        r.record("blendFunc", {static_cast<float>(src), static_cast<float>(dst)});
}

// The target is tested first so that binding to another target cannot overwrite the kept 2D
// texture; such a call is logged each time.
void glBindTexture(GLenum target, GLuint texture) {
    GLRecorder& r = GLRecorder::shared();
    // Only the 2D binding is kept.
    if (target != GL_TEXTURE_2D || r.changeBoundTexture(texture))
        r.record("bindTexture", {static_cast<float>(target), static_cast<float>(texture)});
}

void glEnableVertexAttribArray(GLuint index) {
    GLRecorder& r = GLRecorder::shared();
    // changeVertexAttribEnabled shifts by the index, so it relies on this check.
    if (index >= 32) {
        r.setPendingError(GL_INVALID_VALUE);
        return;
    }
    if (r.changeVertexAttribEnabled(index, true)) r.record("enableVertexAttrib", {static_cast<float>(index)});
}

void glDisableVertexAttribArray(GLuint index) {
    GLRecorder& r = GLRecorder::shared();
    if (index >= 32) {
        r.setPendingError(GL_INVALID_VALUE);
        return;
    }
    if (r.changeVertexAttribEnabled(index, false)) r.record("disableVertexAttrib", {static_cast<float>(index)});
}

void glVertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride,
                           const void* pointer) {
    GLRecorder& r = GLRecorder::shared();
    // The pointer is compared but not logged: two calls that differ only there leave the same five
    // numbers.
    if (!r.changeVertexAttribPointer(index, GLRecorder::AttribPointer{size, type, normalized, stride, pointer})) return;
    r.record("vertexAttribPointer", {static_cast<float>(index), static_cast<float>(size), static_cast<float>(type),
                                     normalized ? 1.f : 0.f, static_cast<float>(stride)});
}

void glClearColor(float red, float green, float blue, float alpha) {
    GLRecorder::shared().record("clearColor", {red, green, blue, alpha});
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    GLRecorder& r = GLRecorder::shared();
    // Counted apart from the log, so the total survives clearCalls and calls dropped from the
    // ring.
    r.countDraw();
    const GLProgram* program = r.currentProgram();
    r.record("drawArrays", {static_cast<float>(mode), static_cast<float>(first), static_cast<float>(count)},
             program ? program->getKeyName() : GLName());
}

GLenum glGetError() { return GLRecorder::shared().takeError(); }

// Hands out the same array each time, not cleared, so the previous draw's vertices are still in
// it. Callers must expect null above 64.
V3F_C4B_T2F* stagedVertices(std::size_t count) {
    static V3F_C4B_T2F vertices[kMaxStagedVertices];
    return count <= kMaxStagedVertices ? vertices : nullptr;
}

// An edge at 9.9995 starts at pixel 10, not 9, and one at 20.0004 ends at 20, not 21. Sizes are
// held at zero or above because glScissor refuses negative ones.
Rect pixelsCovering(const Rect& frame) {
    const float x0 = std::floor(frame.getMinX() + 1e-3f);
    const float y0 = std::floor(frame.getMinY() + 1e-3f);
    const float x1 = std::ceil(frame.getMaxX() - 1e-3f);
    const float y1 = std::ceil(frame.getMaxY() - 1e-3f);
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

namespace {
// The casts cut fractions off, so a box should already be in whole pixels, as pixelsCovering makes
// it.
void scissor(const Rect& box) {
    glScissor(static_cast<GLint>(box.origin.x), static_cast<GLint>(box.origin.y), static_cast<GLsizei>(box.size.width),
              static_cast<GLsizei>(box.size.height));
}
}  // namespace

// The outer state is read before the body changes it. Scopes must end in reverse order, since each
// puts back what it found.
ScissorScope::ScissorScope(const Rect& box)
    : m_outerOn(glIsEnabled(GL_SCISSOR_TEST)), m_outer(GLRecorder::shared().scissorBox()) {
    if (m_outerOn) {
        // An outer box of 100 by 100 at (0, 0) and a box of the same size at (50, 50) leave 50 by
        // 50 at (50, 50).
        scissor(box.intersection(m_outer));
    } else {
        glEnable(GL_SCISSOR_TEST);
        scissor(box);
    }
}

ScissorScope::~ScissorScope() {
    if (m_outerOn) {
        scissor(m_outer);
    } else {
        // The box set here stays in the recorder, without effect while the test is off.
        glDisable(GL_SCISSOR_TEST);
    }
}

void checkGLError(const char* file, const char* function, int line) {
    // Reading clears the error, so it is reported once, by the first check after it arose.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) log("OpenGL error 0x%04X in %s %s %d\n", error, file, function, line);
}

}  // namespace engine
