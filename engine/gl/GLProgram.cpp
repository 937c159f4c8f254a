/*
 * Models shader programs as stored sources, attribute indices and uniform values, and reports
 * changes of that state to the shared GLRecorder. Uniform names become locations, which are
 * indices into m_uniforms, and the setters all end in setByLocation, which filters out repeats.
 * ShaderCache holds programs by key through RefPtr and builds the two standard ones in its
 * constructor, so they exist before a first lookup. Re-initialising a program empties its tables,
 * so attributes and locations have to be set up again afterwards, as loadDefaultShaders does.
 */
#include "engine/gl/GLProgram.h"

#include <algorithm>

namespace engine {

// The names in this source must match the kAttributeName and kUniform constants: nothing here
// parses the text, so bindings and locations come from those constants alone.
const char* const kShaderPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kShaderPositionTextureColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

const char* const kShaderPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const kShaderPositionColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

namespace {
// Starts at 1, so an m_id of 0 marks a program that was never initialised.
GLuint g_nextProgramId = 1;
}

// The new object's own reference goes to autorelease, so a caller that keeps the program must
// retain it. The result is not linked and has no attributes or uniform locations yet.
GLProgram* GLProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* program = new GLProgram();
    program->initWithVertexShaderByteArray(vertexSource.c_str(), fragmentSource.c_str());
    program->autorelease();
    return program;
}

// Also resets a live program. The uniform table and m_mvpLocation must be cleared together, since
// the location is an index into that table. The key survives, the id is new, and a null source
// becomes an empty string.
bool GLProgram::initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource) {
    m_vertexSource = vertexSource ? vertexSource : "";
    m_fragmentSource = fragmentSource ? fragmentSource : "";
    m_attributes.clear();
    m_uniforms.clear();
    m_mvpLocation = -1;
    m_builtinsContext = 0;
    m_linked = false;
    m_id = g_nextProgramId++;
    return true;
}

void GLProgram::addAttribute(const std::string& name, GLuint index) { m_attributes[name] = index; }

GLint GLProgram::getAttribLocation(const std::string& name) const {
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? -1 : static_cast<GLint>(it->second);
}

bool GLProgram::link() {
    m_linked = true;
    return true;
}

// On a freshly initialised program this gives the matrix location 0 and the sampler location 1,
// even when the source declares no sampler.
void GLProgram::updateUniforms() {
    getUniformLocationForName(kUniformMVPMatrix);
    getUniformLocationForName(kUniformSampler);
}

void GLProgram::use() {
    GLRecorder& r = GLRecorder::shared();
    // An entry is recorded only when changeProgram returns true; the key name goes with the id.
    if (r.changeProgram(this)) r.record("useProgram", {static_cast<float>(m_id)}, m_keyName);
}

GLint GLProgram::findLocation(std::string_view name) const {
    for (std::size_t i = 0; i < m_uniforms.size(); ++i)
        if (m_uniforms[i].name.view() == name) return static_cast<GLint>(i);
    return -1;
}

// An unknown name gets a new slot at the end instead of -1, so the call always yields a usable
// location. With the two standard uniforms present, the first new name gets 2. Appending leaves
// earlier locations unchanged.
GLint GLProgram::getUniformLocationForName(const std::string& name) {
    const GLint found = findLocation(name);
    if (found >= 0) return found;
    m_uniforms.push_back(Uniform{GLName::intern(name), false, 0, {}});
    return static_cast<GLint>(m_uniforms.size() - 1);
}

void GLProgram::setByLocation(GLint location, const float* values, std::size_t count) {
    // A bad location, -1 included, stores and records nothing; it only leaves an error pending on
    // the recorder.
    if (location < 0 || static_cast<std::size_t>(location) >= m_uniforms.size()) {
        GLRecorder::shared().setPendingError(GL_INVALID_OPERATION);
        return;
    }
    GLRecorder& r = GLRecorder::shared();
    // Setting the matrix from elsewhere drops the mark, so the next setUniformsForBuiltins puts
    // the identity back.
    if (location == m_mvpLocation) m_builtinsContext = 0;
    Uniform& u = m_uniforms[static_cast<std::size_t>(location)];
    // A repeat is skipped only within the same context generation, because a new context has none
    // of the old values. The length must match too: one value after four counts as a change. An
    // empty set is always recorded.
    if (u.set && u.context == r.contextGeneration() && count > 0 && u.values.size() == count &&
        std::equal(values, values + count, u.values.begin()))
        return;
    u.set = true;
    u.context = r.contextGeneration();
    u.values.assign(values, values + count);
    r.record("uniform", values, count, u.name);
}

void GLProgram::setUniformLocationWith1i(GLint location, int v) {
    const float values[] = {static_cast<float>(v)};
    setByLocation(location, values, 1);
}
void GLProgram::setUniformLocationWith1f(GLint location, float v) { setByLocation(location, &v, 1); }
void GLProgram::setUniformLocationWith2f(GLint location, float a, float b) {
    const float values[] = {a, b};
    setByLocation(location, values, 2);
}
void GLProgram::setUniformLocationWith3f(GLint location, float a, float b, float c) {
    const float values[] = {a, b, c};
    setByLocation(location, values, 3);
}
void GLProgram::setUniformLocationWith4f(GLint location, float a, float b, float c, float d) {
    const float values[] = {a, b, c, d};
    setByLocation(location, values, 4);
}
void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const float* m, unsigned int count) {
    if (!m) return;
    // Each matrix is 16 floats, so a count of 2 reads 32 values from m.
    setByLocation(location, m, 16u * count);
}

void GLProgram::setUniformsForBuiltins() {
    // Headless there is no projection; the identity stands in for it.
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Every draw asks; the matrix is set once a context.
    const std::uint64_t context = GLRecorder::shared().contextGeneration();
    if (m_builtinsContext == context) return;
    if (m_mvpLocation < 0) m_mvpLocation = getUniformLocationForName(kUniformMVPMatrix);
    setUniformLocationWithMatrix4fv(m_mvpLocation, identity, 1);
    // Must follow the set above, because setByLocation clears this mark whenever the matrix
    // location is written.
    m_builtinsContext = context;
}

// Creates the location when the name is new, so this path cannot hit the bad-location error. An
// empty vector still marks the uniform as set.
void GLProgram::setUniform(const std::string& name, const std::vector<float>& values) {
    setByLocation(getUniformLocationForName(name), values.data(), values.size());
}

// A name that was only looked up, as updateUniforms does, has a location but still gives false
// here.
bool GLProgram::hasUniform(const std::string& name) const {
    const GLint location = findLocation(name);
    return location >= 0 && m_uniforms[static_cast<std::size_t>(location)].set;
}

std::vector<float> GLProgram::getUniform(const std::string& name) const {
    const GLint location = findLocation(name);
    return location < 0 ? std::vector<float>() : m_uniforms[static_cast<std::size_t>(location)].values;
}

ShaderCache* ShaderCache::getInstance() {
    static ShaderCache cache;
    return &cache;
}

ShaderCache::ShaderCache() { loadDefaultShaders(); }

void ShaderCache::loadDefaultShaders() {
    auto build = [this](const char* key, const char* vert, const char* frag, bool textured) {
        // Reloading keeps the objects, so holders of a standard program see the new one.
        RefPtr<GLProgram> program = programForKey(key);
        if (!program) {
            program = new GLProgram();
            program->release();  // the RefPtr holds the only reference
        }
        program->initWithVertexShaderByteArray(vert, frag);
        program->addAttribute(kAttributeNamePosition, kVertexAttribPosition);
        program->addAttribute(kAttributeNameColor, kVertexAttribColor);
        // Without this binding, getAttribLocation gives -1 for the texture coordinate of the
        // untextured program.
        if (textured) program->addAttribute(kAttributeNameTexCoord, kVertexAttribTexCoords);
        program->link();
        program->updateUniforms();
        program->setKey(key);
        m_programs[key] = program;
    };
    build(kPositionTextureColor, kShaderPositionTextureColorVert, kShaderPositionTextureColorFrag, true);
    build(kPositionColor, kShaderPositionColorVert, kShaderPositionColorFrag, false);
}

// Replaces any program already under the key. A program added under two keys is found by both, but
// reports only the later one as its own.
void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    program->setKey(key);
    m_programs[key] = program;
}

// The pointer is borrowed from the cache; retain it to keep it past a purge or a replacement.
GLProgram* ShaderCache::programForKey(std::string_view key) const {
    auto it = m_programs.find(key);
    return it == m_programs.end() ? nullptr : it->second.get();
}

void ShaderCache::reloadDefaultShaders() { loadDefaultShaders(); }

// Unlike a reload, this also drops added programs and makes new objects for the standard ones, so
// pointers held from before no longer match the cache.
void ShaderCache::purge() {
    m_programs.clear();
    loadDefaultShaders();
}

}  // namespace engine
