#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/gl/GLProgram.h"
#include "engine/ui/ClippingRectNode.h"
#include "engine/ui/RenderTexture.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

// Draws its content into its canvas when visited, as a screen takes a
// picture of a node.
class Painter : public Node {
public:
    static Painter* create(RenderTexture* canvas, Node* content) {
        auto* p = createAutoreleased<Painter>();
        p->m_canvas = canvas;
        p->m_content = content;
        return p;
    }
    void visit() override {
        m_canvas->begin();
        m_content->visit();
        m_canvas->end();
    }

private:
    RefPtr<RenderTexture> m_canvas;
    RefPtr<Node> m_content;
};

// A frame of nodes that differ in texture, blend function, program and
// clipping, drawn through the director; what reached the driver, one
// line a call.
class DrawStateTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        a = Texture2D::createWithSize(8, 8);
        b = Texture2D::createWithSize(8, 8);
        own = GLProgram::create(kShaderPositionTextureColorVert, "void main() { /* own */ }");
        own->link();
        Scene* scene = Scene::create();
        scene->addChild(Sprite::createWithTexture(a.get()));
        scene->addChild(Sprite::createWithTexture(a.get()));
        scene->addChild(additive(Sprite::createWithTexture(b.get())));
        ClippingRectNode* clip = ClippingRectNode::create(Rect(0, 0, 50, 50));
        clip->addChild(additive(Sprite::createWithTexture(b.get())));
        scene->addChild(clip);
        Sprite* withOwnProgram = Sprite::createWithTexture(a.get());
        withOwnProgram->setShaderProgram(own.get());
        scene->addChild(withOwnProgram);
        scene->addChild(Sprite::createWithTexture(a.get()));
        Scale9Sprite* box =
            Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(b.get(), Rect(0, 0, 8, 8)));
        box->setPreferredSize(Size(40, 20));
        scene->addChild(box);
        canvas = RenderTexture::create(16, 16);
        scene->addChild(Painter::create(canvas.get(), additive(Sprite::createWithTexture(a.get()))));
        scene->addChild(canvas.get());  // shows the canvas
        director()->runWithScene(scene);
    }
    static Sprite* additive(Sprite* s) {
        s->setBlendFunc(kBlendFuncAdditive);
        return s;
    }

    // One frame; its calls.
    std::vector<std::string> frame() {
        GLRecorder::shared().clearCalls();
        step();
        std::vector<std::string> out;
        for (const GLRecorder::Call& c : GLRecorder::shared().calls()) {
            std::string line(c.op);
            if (c.op == "drawArrays") {
                out.push_back(line);
                continue;
            }
            if (!c.name.empty()) line += " " + c.name;
            for (float v : c.args) line += " " + std::to_string(static_cast<long long>(v));
            if (c.op == "uniform") line = "uniform " + c.name;  // the matrix values are not of interest here
            out.push_back(line);
        }
        return out;
    }
    static std::string bind(const RefPtr<Texture2D>& t) {
        return "bindTexture " + std::to_string(GL_TEXTURE_2D) + " " + std::to_string(t->getName());
    }
    static std::string blend(const BlendFunc& f) {
        return "blendFunc " + std::to_string(f.src) + " " + std::to_string(f.dst);
    }
    std::string useOwn() const { return "useProgram " + std::to_string(own->getProgram()); }
    static std::string useStandard() {
        return "useProgram " + std::string(ShaderCache::kPositionTextureColor) + " " +
               std::to_string(
                   ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor)->getProgram());
    }
    // The attributes pointed at the staged vertices, as the first draw does.
    static void pointers(std::vector<std::string>& out) {
        out.insert(out.end(), {"vertexAttribPointer 0 3 5126 0 24", "vertexAttribPointer 1 4 5121 1 24",
                               "vertexAttribPointer 2 2 5126 0 24"});
    }

    RefPtr<Texture2D> a, b;
    RefPtr<GLProgram> own;
    RefPtr<RenderTexture> canvas;
};

}  // namespace

TEST_F(DrawStateTest, EachDrawIssuesOnlyTheStateThatDiffersFromTheLast) {
    const std::string scissorOn = "enable " + std::to_string(GL_SCISSOR_TEST);
    const std::string scissorOff = "disable " + std::to_string(GL_SCISSOR_TEST);
    const std::string canvasBound = "bindFramebuffer " + std::to_string(canvas->getSprite()->getTexture()->getName());
    const RefPtr<Texture2D> shown(canvas->getSprite()->getTexture());

    // A fresh context: the first draw sets everything it uses; the attributes
    // stay pointed at the staged vertices from then on.
    std::vector<std::string> first = {useStandard(),          "uniform u_MVPMatrix",  blend(kBlendFuncDefault), bind(a),
                                      "enableVertexAttrib 0", "enableVertexAttrib 1", "enableVertexAttrib 2"};
    pointers(first);
    first.push_back("drawArrays");
    first.push_back("drawArrays");  // the same texture and blend: only the draw
    first.insert(first.end(), {blend(kBlendFuncAdditive), bind(b), "drawArrays"});
    first.insert(first.end(), {scissorOn, "scissor 0 0 50 50", "drawArrays", scissorOff});  // as the sprite before
    first.insert(first.end(), {useOwn(), "uniform u_MVPMatrix", blend(kBlendFuncDefault), bind(a), "drawArrays"});
    first.insert(first.end(), {useStandard(), "drawArrays"});  // the standard program, its matrix still set
    first.insert(first.end(), {bind(b), "drawArrays"});        // the nine-patch: all its cells in one draw
    first.insert(first.end(), {canvasBound, blend(kBlendFuncAdditive), bind(a), "drawArrays"});
    first.insert(first.end(), {"bindFramebuffer 0", blend(kBlendFuncDefault), bind(shown), "drawArrays"});
    EXPECT_EQ(frame(), first);

    // The next frame starts from the state the last one left, both matrices set.
    const std::vector<std::string> next = {bind(a),
                                           "drawArrays",
                                           "drawArrays",
                                           blend(kBlendFuncAdditive),
                                           bind(b),
                                           "drawArrays",
                                           scissorOn,
                                           "scissor 0 0 50 50",
                                           "drawArrays",
                                           scissorOff,
                                           useOwn(),
                                           blend(kBlendFuncDefault),
                                           bind(a),
                                           "drawArrays",
                                           useStandard(),
                                           "drawArrays",
                                           bind(b),
                                           "drawArrays",
                                           canvasBound,
                                           blend(kBlendFuncAdditive),
                                           bind(a),
                                           "drawArrays",
                                           "bindFramebuffer 0",
                                           blend(kBlendFuncDefault),
                                           bind(shown),
                                           "drawArrays"};
    EXPECT_EQ(frame(), next);
}

TEST_F(DrawStateTest, AfterTheStateIsInvalidatedTheNextDrawsSetItAgain) {
    frame();
    GLRecorder::shared().invalidateStateCache();
    EXPECT_EQ(GLRecorder::shared().boundTexture(), 0u);
    EXPECT_EQ(GLRecorder::shared().currentProgram(), nullptr);
    const std::vector<std::string> again = frame();
    std::vector<std::string> start = {useStandard(),          "uniform u_MVPMatrix",  blend(kBlendFuncDefault), bind(a),
                                      "enableVertexAttrib 0", "enableVertexAttrib 1", "enableVertexAttrib 2"};
    pointers(start);
    ASSERT_GE(again.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + static_cast<long>(start.size())), start);
    // The standard program, its matrix, the blend function, the three attributes
    // and their pointers, and the own program's matrix come again; once set,
    // the frames are as before.
    EXPECT_EQ(again.size(), frame().size() + 10);
}

TEST_F(DrawStateTest, StateSetOutsideTheDrawsIsKeptTrackOf) {
    frame();
    // Other code binds a texture and a blend function of its own; the next draw sets its own again.
    glBindTexture(GL_TEXTURE_2D, b->getName());
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisableVertexAttribArray(kVertexAttribColor);
    const std::vector<std::string> calls = frame();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{blend(kBlendFuncDefault), bind(a), "enableVertexAttrib 1"}));
}
