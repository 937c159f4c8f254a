/*
 * Builds a scene from a layout file and gives screens small helpers for finding out whether they
 * are showing, centring a child and telling their buttons apart. LayoutScreen::scene() comes in
 * through layoutScene.
 */
#include "Scenes/ScreenScene.h"

#include <string>

#include "CoreFramework/CFLabelStroke.h"
#include "Lists/SVScrollSupport.h"
#include "engine/core/Director.h"
#include "engine/layout/LayoutReader.h"

engine::Scene* layoutScene(const char* className, engine::NodeLoader* loader) {
    engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::createDefault();
    coreframework::CFLabelStrokeLoader::registerWith(library);
    // className is both the loader's key here and the file name under Scene/, so the two must
    // match.
    library->registerLoader(className, loader);
    engine::LayoutReader* reader = engine::LayoutReader::create(library);
    engine::Scene* scene = engine::Scene::create();
    // The layer is the new scene's first child; the shops fetch their pop-up with getChildAt(0).
    if (engine::Node* layer = reader->readNodeGraphFromFile(std::string("Scene/") + className, scene))
        scene->addChild(layer);
    return scene;
}

bool isOnRunningScene(engine::Node* node) {
    engine::Scene* scene = node ? node->getScene() : nullptr;
    return scene && engine::Director::getInstance()->getRunningScene() == scene;
}

void placeInHolder(engine::Node* holder, engine::Node* child) {
    if (!holder || !child) return;
    const engine::Size size = holder->getContentSize();
    child->setPosition(engine::Point(size.width / 2, size.height / 2));
    holder->addChild(child);
}

ButtonPress::ButtonPress(engine::Ref* sender) { m_bNode = svscroll::senderTag(sender, m_tag); }
