#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/gl/GL.h"

namespace engine {

// Standard attribute names and indices.
constexpr const char* kAttributeNamePosition = "a_position";
constexpr const char* kAttributeNameColor = "a_color";
constexpr const char* kAttributeNameTexCoord = "a_texCoord";
constexpr GLuint kVertexAttribPosition = 0;
constexpr GLuint kVertexAttribColor = 1;
constexpr GLuint kVertexAttribTexCoords = 2;
// The uniform every program gets from setUniformsForBuiltins.
constexpr const char* kUniformMVPMatrix = "u_MVPMatrix";
constexpr const char* kUniformSampler = "u_texture";

// Sources of the standard shaders (kept for programs built from them).
extern const char* const kShaderPositionTextureColorVert;
extern const char* const kShaderPositionTextureColorFrag;
extern const char* const kShaderPositionColorVert;
extern const char* const kShaderPositionColorFrag;

// A shader program as GL would hold it: the sources, the bound attributes,
// the link state and every uniform value set, by location. Nothing is
// compiled. use() and a uniform set to the value it has ask GL nothing.
class GLProgram : public Ref {
public:
    static GLProgram* create(const std::string& vertexSource, const std::string& fragmentSource);
    bool initWithVertexShaderByteArray(const char* vertexSource, const char* fragmentSource);

    void addAttribute(const std::string& name, GLuint index);
    // -1 when the name was never bound.
    GLint getAttribLocation(const std::string& name) const;
    const std::map<std::string, GLuint>& attributes() const { return m_attributes; }
    bool link();
    bool isLinked() const { return m_linked; }
    // Looks up the standard uniforms (the matrix and the sampler).
    void updateUniforms();
    void use();

    // Uniforms by location, as GL code sets them; a location comes from the
    // name and stays the same for the program's life.
    GLint getUniformLocationForName(const std::string& name);
    void setUniformLocationWith1i(GLint location, int v);
    void setUniformLocationWith1f(GLint location, float v);
    void setUniformLocationWith2f(GLint location, float a, float b);
    void setUniformLocationWith3f(GLint location, float a, float b, float c);
    void setUniformLocationWith4f(GLint location, float a, float b, float c, float d);
    void setUniformLocationWithMatrix4fv(GLint location, const float* m, unsigned int count);
    // The model-view-projection uniform.
    void setUniformsForBuiltins();

    // By name, for tests and for code that does not keep locations.
    void setUniform(const std::string& name, const std::vector<float>& values);
    bool hasUniform(const std::string& name) const;
    // The values last set, empty when never set.
    std::vector<float> getUniform(const std::string& name) const;

    const std::string& getVertexSource() const { return m_vertexSource; }
    const std::string& getFragmentSource() const { return m_fragmentSource; }
    // The shader cache key, "" for a program of one sprite.
    const std::string& getKey() const { return m_key; }
    GLName getKeyName() const { return m_keyName; }
    void setKey(const std::string& key) {
        m_key = key;
        m_keyName = GLName::intern(key);
    }
    GLuint getProgram() const { return m_id; }

    bool init() { return true; }

private:
    struct Uniform {
        GLName name;
        bool set = false;
        std::uint64_t context = 0;  // the recorder's context generation when it was last set
        std::vector<float> values;
    };
    // -1 when the name has no location.
    GLint findLocation(std::string_view name) const;
    // Keeps and records the values unless they are the ones already set.
    void setByLocation(GLint location, const float* values, std::size_t count);

    std::string m_vertexSource;
    std::string m_fragmentSource;
    std::string m_key;
    GLName m_keyName;
    std::map<std::string, GLuint> m_attributes;
    std::vector<Uniform> m_uniforms;  // by location
    GLint m_mvpLocation = -1;
    // The context generation in which the built-in uniforms were last set
    // by setUniformsForBuiltins (0: not since they changed otherwise).
    std::uint64_t m_builtinsContext = 0;
    bool m_linked = false;
    GLuint m_id = 0;
};

// Programs by key. The standard programs are there from the start.
class ShaderCache {
public:
    static ShaderCache* getInstance();

    static constexpr const char* kPositionTextureColor = "ShaderPositionTextureColor";
    static constexpr const char* kPositionColor = "ShaderPositionColor";

    void addProgram(GLProgram* program, const std::string& key);
    GLProgram* programForKey(std::string_view key) const;
    // Rebuilds the standard programs (the context was lost); their uniforms are gone.
    void reloadDefaultShaders();
    void purge();

private:
    ShaderCache();
    void loadDefaultShaders();

    // Looked up by view: drawing asks for a program every frame without building a key.
    std::map<std::string, RefPtr<GLProgram>, std::less<>> m_programs;
};

}  // namespace engine
