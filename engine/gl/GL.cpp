#include "engine/gl/GL.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/gl/GLProgram.h"

namespace engine {

GLRecorder& GLRecorder::shared() {
    static GLRecorder recorder;
    return recorder;
}

GLRecorder::GLRecorder() = default;
GLRecorder::~GLRecorder() = default;

void GLRecorder::setProgram(GLProgram* program) { m_program = program; }

std::vector<GLRecorder::Call> GLRecorder::callsOf(std::string_view op) const {
    std::vector<Call> out;
    for (const Call& c : m_calls)
        if (c.op == op) out.push_back(c);
    return out;
}

bool GLRecorder::isEnabled(GLenum capability) const {
    return std::find(m_enabled.begin(), m_enabled.end(), capability) != m_enabled.end();
}

void GLRecorder::reset() {
    m_calls.clear();
    m_enabled.clear();
    m_scissorBox = Rect();
    m_blendFunc = BlendFunc();
    m_texture = 0;
    m_vertexAttribs = 0;
    m_program = nullptr;
    m_drawCalls = 0;
    m_pendingError = GL_NO_ERROR;
}

void GLRecorder::invalidateStateCache() {
    m_texture = 0;
    m_program = nullptr;
    record("invalidateStateCache", {});
}

void GLRecorder::record(std::string_view op, std::initializer_list<float> args, std::string_view name) {
    record(op, args.begin(), args.size(), name);
}

void GLRecorder::record(std::string_view op, const float* args, std::size_t count, std::string_view name) {
    Call call;
    if (m_calls.size() >= kMaxCalls) {
        call = std::move(m_calls.front());
        m_calls.pop_front();
    }
    call.op = op;
    call.args.assign(args, args + count);
    call.name.assign(name.data(), name.size());
    m_calls.push_back(std::move(call));
}

void GLRecorder::setEnabled(GLenum capability, bool enabled) {
    auto it = std::find(m_enabled.begin(), m_enabled.end(), capability);
    if (enabled && it == m_enabled.end()) m_enabled.push_back(capability);
    if (!enabled && it != m_enabled.end()) m_enabled.erase(it);
}

bool GLRecorder::isVertexAttribEnabled(GLuint index) const { return index < 32 && (m_vertexAttribs >> index) & 1u; }

void GLRecorder::setVertexAttribEnabled(GLuint index, bool enabled) {
    if (index >= 32) return;
    if (enabled) {
        m_vertexAttribs |= 1u << index;
    } else {
        m_vertexAttribs &= ~(1u << index);
    }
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
    r.setBlendFunc(BlendFunc{src, dst});
    r.record("blendFunc", {static_cast<float>(src), static_cast<float>(dst)});
}

void glBindTexture(GLenum target, GLuint texture) {
    GLRecorder& r = GLRecorder::shared();
    r.setBoundTexture(texture);
    r.record("bindTexture", {static_cast<float>(target), static_cast<float>(texture)});
}

void glEnableVertexAttribArray(GLuint index) {
    GLRecorder& r = GLRecorder::shared();
    if (index >= 32) {
        r.setPendingError(GL_INVALID_VALUE);
        return;
    }
    r.setVertexAttribEnabled(index, true);
    r.record("enableVertexAttrib", {static_cast<float>(index)});
}

void glDisableVertexAttribArray(GLuint index) {
    GLRecorder& r = GLRecorder::shared();
    if (index >= 32) {
        r.setPendingError(GL_INVALID_VALUE);
        return;
    }
    r.setVertexAttribEnabled(index, false);
    r.record("disableVertexAttrib", {static_cast<float>(index)});
}

void glVertexAttribPointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride, const void*) {
    GLRecorder::shared().record("vertexAttribPointer",
                                {static_cast<float>(index), static_cast<float>(size), static_cast<float>(type),
                                 normalized ? 1.f : 0.f, static_cast<float>(stride)});
}

void glClearColor(float red, float green, float blue, float alpha) {
    GLRecorder::shared().record("clearColor", {red, green, blue, alpha});
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    GLRecorder& r = GLRecorder::shared();
    r.countDraw();
    const GLProgram* program = r.currentProgram();
    r.record("drawArrays", {static_cast<float>(mode), static_cast<float>(first), static_cast<float>(count)},
             program ? std::string_view(program->getKey()) : std::string_view());
}

GLenum glGetError() { return GLRecorder::shared().takeError(); }

Rect pixelsCovering(const Rect& frame) {
    const float x0 = std::floor(frame.getMinX() + 1e-3f);
    const float y0 = std::floor(frame.getMinY() + 1e-3f);
    const float x1 = std::ceil(frame.getMaxX() - 1e-3f);
    const float y1 = std::ceil(frame.getMaxY() - 1e-3f);
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

namespace {
void scissor(const Rect& box) {
    glScissor(static_cast<GLint>(box.origin.x), static_cast<GLint>(box.origin.y), static_cast<GLsizei>(box.size.width),
              static_cast<GLsizei>(box.size.height));
}
}  // namespace

ScissorScope::ScissorScope(const Rect& box)
    : m_outerOn(glIsEnabled(GL_SCISSOR_TEST)), m_outer(GLRecorder::shared().scissorBox()) {
    if (m_outerOn) {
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
        glDisable(GL_SCISSOR_TEST);
    }
}

void checkGLError(const char* file, const char* function, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) log("OpenGL error 0x%04X in %s %s %d\n", error, file, function, line);
}

}  // namespace engine
