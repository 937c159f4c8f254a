/*
 * Draws a sprite through its own shader program, which turns texels to grey on the GPU and leaves
 * the texture unchanged. Initialisation runs the base sprite's setup, then swaps in the grey
 * program and links it; draw() then binds that program, the texture and the quad's vertices
 * itself.
 */
#include "CoreFramework/CFSpriteGray.h"

#include "engine/gl/GL.h"
#include "engine/gl/GLProgram.h"
#include "engine/ui/RenderTexture.h"

using namespace engine;

namespace coreframework {

// The weights add up to 1, so white stays white and black stays black; pure red (1, 0, 0) becomes
// 0.299 in all three channels.
const char* const CFSpriteGray::kGrayFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_fragmentColor;
void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float grey = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, texel.a);
}
)";

CFSpriteGray* CFSpriteGray::create(const std::string& file) {
    return createAutoreleasedWith<CFSpriteGray>([&](CFSpriteGray* sprite) { return sprite->initWithFile(file); });
}

bool CFSpriteGray::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Sprite::initWithTexture(texture, rect, rotated)) return false;
    GLProgram* program = GLProgram::create(kShaderPositionTextureColorVert, kGrayFragmentShader);
    if (!program) return false;
    setShaderProgram(program);
    CHECK_GL_ERROR_DEBUG();
    // OpenGL applies attribute bindings at link time, so they come before link(); uniform
    // locations exist once the program is linked.
    program->addAttribute(kAttributeNamePosition, kVertexAttribPosition);
    program->addAttribute(kAttributeNameColor, kVertexAttribColor);
    program->addAttribute(kAttributeNameTexCoord, kVertexAttribTexCoords);
    CHECK_GL_ERROR_DEBUG();
    program->link();
    CHECK_GL_ERROR_DEBUG();
    program->updateUniforms();
    CHECK_GL_ERROR_DEBUG();
    return true;
}

void CFSpriteGray::draw() {
    if (!m_texture) return;
    glEnableVertexAttribArray(kVertexAttribPosition);
    glEnableVertexAttribArray(kVertexAttribColor);
    glEnableVertexAttribArray(kVertexAttribTexCoords);
    glBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    GLProgram* program = getShaderProgram();
    program->use();
    program->setUniformsForBuiltins();
    glBindTexture(GL_TEXTURE_2D, m_texture->getName());
    // The attribute pointers below lead into this local copy, so it must stay in scope until
    // glDrawArrays has read the four vertices, starting at bl.
    const V3F_C4B_T2F_Quad quad = getQuad();
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    static_assert(kStride == 24, "a vertex is three floats, four bytes and two floats");
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, false, kStride, &quad.bl.vertices);
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, true, kStride, &quad.bl.colors);
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, false, kStride, &quad.bl.texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    RenderTexture::recordDraw(this, getDisplayFrameName(), m_blendFunc);
}

}  // namespace coreframework
