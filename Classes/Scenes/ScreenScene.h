#pragma once

#include <string>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/layout/LayoutReader.h"
#include "engine/layout/Loaders.h"
#include "engine/layout/NodeLoader.h"

// A new scene holding the layer of the layout "Scene/<className>", which
// `loader` builds (an unreadable layout leaves the scene empty). The
// engine's node kinds and the stroked label can be read in it.
engine::Scene* layoutScene(const char* className, engine::NodeLoader* loader);

// Whether the node's scene is the one the director runs: a screen acts on
// the answers it waits for only then.
bool isOnRunningScene(engine::Node* node);

// Adds the child to the holder, centred in it; nothing when either is null.
void placeInHolder(engine::Node* holder, engine::Node* child);

// A press of one of a screen's buttons: the tag of the node that sent it,
// matched against the screen's bound buttons (one not bound matches none).
//
//     const ButtonPress press(sender);
//     if (!press) return;  // the sender is no node
//     if (press.is(m_btnClose)) ...
class ButtonPress {
public:
    explicit ButtonPress(engine::Ref* sender);

    explicit operator bool() const { return m_bNode; }
    int tag() const { return m_tag; }
    bool is(const engine::Node* button) const { return button && button->getTag() == m_tag; }
    template <class T>
    bool is(const engine::RefPtr<T>& button) const {
        return is(button.get());
    }

private:
    bool m_bNode = false;
    int m_tag = 0;
};

// A layer read from a layout file: the reader binds its members, resolves
// its selectors and tells it when the whole file is read. Each hook does
// nothing until the screen overrides it.
class LayoutLayer : public engine::Layer,
                    public engine::SelectorResolver,
                    public engine::MemberAssigner,
                    public engine::NodeLoadedListener {
public:
    engine::SEL_MenuHandler onResolveMenuSelector(engine::Ref*, const std::string&) override { return nullptr; }
    engine::SEL_ControlHandler onResolveControlSelector(engine::Ref*, const std::string&) override { return nullptr; }
    bool onAssignMember(engine::Ref*, const std::string&, engine::Node*) override { return false; }
    void onNodeLoaded(engine::Node*, engine::NodeLoader*) override {}
};

// The screen T, named by its `T::kClassName` and read from the layout of
// that name: `class BuildingScene : public LayoutScreen<BuildingScene>`, and
// beside it `using BuildingSceneLoader = BuildingScene::Loader;`. Screens
// that share their workings derive from a common LayoutLayer given as `Base`.
template <class T, class Base = LayoutLayer>
class LayoutScreen : public Base {
    static_assert(std::is_base_of<LayoutLayer, Base>::value, "a screen is a layout layer");

public:
    using Base::Base;

    // Builds T through T::create() for the layout reader.
    using Loader = engine::NodeFactoryLoader<T, engine::LayerLoader>;

    // A new scene with a new screen read from its layout.
    static engine::Scene* scene() { return layoutScene(T::kClassName, Loader::loader()); }
    static T* create() { return engine::createAutoreleased<T>(); }
    std::string getClassName() const override { return T::kClassName; }
};
