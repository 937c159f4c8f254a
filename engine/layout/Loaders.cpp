/*
 * Builds the nodes of a layout and passes their properties on to the matching setters. A loader
 * pairs a createNode with handlers, one for each kind of value: a handler casts the node to the
 * type it serves, compares the property name, and as a rule either sets the value or hands the
 * same arguments to its base class. An unknown property thus climbs the class chain until it
 * reaches NodeLoader. createNode has to come first, since the handlers act on the node it made.
 * The loaders here add no fields, so results land in the node alone. registerDefaultLoaders ties
 * each loader to the name a layout uses for it.
 */
#include "engine/layout/Loaders.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/layout/LayoutReader.h"
#include "engine/ui/ClippingRectNode.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ImageNames.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextField.h"

namespace engine {

namespace {
// Only logs; what becomes of the node is up to the caller. The image handlers leave it as it was,
// while ProgressTimerLoader puts an empty sprite in place of the picture.
void missingImage(const std::string& name, const std::string& image) {
    // The arguments go in the other way round from the parameters: name "normal" with image
    // "play.png" logs: no image "play.png" for "normal".
    log("layout: no image \"%s\" for \"%s\"", image.c_str(), name.c_str());
}

// The state a control-button property names by its suffix.
bool stateOfSuffix(const std::string& name, const std::string& stem, ControlState& state) {
    // A name shorter than the stem fails here too, because compare looks at no more characters
    // than the name has. That keeps the substr below within range.
    if (name.compare(0, stem.size(), stem) != 0) return false;
    // With the stem "title", "titleDisabled" leaves "Disabled", while "titleColor" leaves "Color",
    // which is no state and ends in false. So "title" and "titleColor" can both be stems although
    // one begins with the other.
    const std::string suffix = name.substr(stem.size());
    if (suffix.empty()) {
        state = kControlStateNormal;
    } else if (suffix == "Highlighted") {
        state = kControlStateHighlighted;
    } else if (suffix == "Disabled") {
        state = kControlStateDisabled;
    } else if (suffix == "Selected") {
        state = kControlStateSelected;
    } else {
        // state stays unwritten on this path, so a caller may read it only after a true result.
        // The match is case sensitive: "highlighted" ends here as well.
        return false;
    }
    return true;
}
}  // namespace

// Layer

Node* LayerLoader::createNode(Node*, LayoutReader*) { return Layer::create(); }

// The null test comes first, so the branches after it can use layer without testing again. Loaders
// derived from this one call it for the names they don't know themselves.
void LayerLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) {
    auto* layer = dynamic_cast<Layer*>(node);
    if (!layer) {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    } else if (name == "touchEnabled") {
        layer->setTouchEnabled(value);
    } else if (name == "keypadEnabled") {
        layer->setKeypadEnabled(value);
    } else if (name == "swallowsTouches") {
        layer->setSwallowsTouches(value);
    } else {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    }
}

// One condition covers both a node of another type and another name; either way NodeLoader gets
// the arguments unchanged. The priority is passed on without a range check, negative values
// included.
void LayerLoader::onHandleInteger(Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) {
    auto* layer = dynamic_cast<Layer*>(node);
    if (layer && name == "touchPriority") {
        layer->setTouchPriority(value);
    } else {
        NodeLoader::onHandleInteger(node, parent, name, value, reader);
    }
}

// Differs from LayerLoader only in the node it makes; "touchEnabled" and the other layer
// properties go through the inherited handlers.
Node* LayerColorLoader::createNode(Node*, LayoutReader*) { return LayerColor::create(); }

// A scene's properties are left to NodeLoader, so names such as "touchEnabled" get no layer
// treatment here.
Node* SceneLoader::createNode(Node*, LayoutReader*) { return Scene::create(); }

// Sprite

Node* SpriteLoader::createNode(Node*, LayoutReader*) { return Sprite::create(); }

void SpriteLoader::onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                                 LayoutReader* reader) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite || name != "image") return NodeLoader::onHandleImage(node, parent, name, value, reader);
    // The frame is looked up before the sprite is touched, so a name that resolves to nothing
    // leaves the sprite showing what it did before. The property still counts as handled and isn't
    // passed to NodeLoader.
    if (SpriteFrame* frame = spriteFrameForImage(value)) {
        sprite->setDisplayFrame(frame);
    } else {
        missingImage(name, value);
    }
}

// LabelTTFLoader has no handler for booleans, so the flips of labels and text fields are decided
// here too, provided the node casts to Sprite.
void SpriteLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite && name == "flipX") {
        sprite->setFlipX(value);
    } else if (sprite && name == "flipY") {
        sprite->setFlipY(value);
    } else {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    }
}

void SpriteLoader::onHandleBlendFunc(Node* node, Node* parent, const std::string& name, unsigned int source,
                                     unsigned int destination, LayoutReader* reader) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite && name == "blendFunc") {
        // The source factor has to come first, as in the parameters; swapping two different
        // factors would change how the sprite blends. Neither is checked here.
        sprite->setBlendFunc(BlendFunc{source, destination});
    } else {
        NodeLoader::onHandleBlendFunc(node, parent, name, source, destination, reader);
    }
}

// Scale9Sprite

Node* Scale9SpriteLoader::createNode(Node*, LayoutReader*) { return Scale9Sprite::create(); }

void Scale9SpriteLoader::onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                                       LayoutReader* reader) {
    auto* sprite = dynamic_cast<Scale9Sprite*>(node);
    if (!sprite || name != "image") return NodeLoader::onHandleImage(node, parent, name, value, reader);
    // Looked up before anything changes: on a miss the sprite keeps both its old frame and its
    // size.
    SpriteFrame* frame = spriteFrameForImage(value);
    if (!frame) return missingImage(name, value);
    // Notes whether the sprite already has a size. It is read before setSpriteFrame so that a size
    // coming from the new frame can't be mistaken for one set earlier. One positive side is
    // enough: 120 x 0 counts as sized, 0 x 0 does not.
    const bool sized = sprite->getContentSize().width > 0 || sprite->getContentSize().height > 0;
    sprite->setSpriteFrame(frame);
    // Without this a sprite whose layout gives no size could stay at 0 x 0. The original size is
    // asked for after the frame is set, so that it can reflect the new picture. A size set earlier
    // is not replaced here.
    if (!sized) sprite->setContentSize(sprite->getOriginalSize());
}

// Only "preferredSize" is taken; a plain "size" goes to NodeLoader, unlike in ControlButtonLoader,
// where both names set the preferred size.
void Scale9SpriteLoader::onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                                      LayoutReader* reader) {
    auto* sprite = dynamic_cast<Scale9Sprite*>(node);
    if (sprite && name == "preferredSize") {
        sprite->setPreferredSize(value);
    } else {
        NodeLoader::onHandleSize(node, parent, name, value, reader);
    }
}

// The rectangle goes to the sprite as it was read; whether it fits inside the picture isn't tested
// here.
void Scale9SpriteLoader::onHandleRect(Node* node, Node* parent, const std::string& name, const Rect& value,
                                      LayoutReader* reader) {
    auto* sprite = dynamic_cast<Scale9Sprite*>(node);
    if (sprite && name == "capInsets") {
        sprite->setCapInsets(value);
    } else {
        NodeLoader::onHandleRect(node, parent, name, value, reader);
    }
}

// Repeats what SpriteLoader does because this loader derives from NodeLoader directly and inherits
// nothing from SpriteLoader, whose cast is to Sprite and not to Scale9Sprite.
void Scale9SpriteLoader::onHandleBlendFunc(Node* node, Node* parent, const std::string& name, unsigned int source,
                                           unsigned int destination, LayoutReader* reader) {
    auto* sprite = dynamic_cast<Scale9Sprite*>(node);
    if (sprite && name == "blendFunc") {
        sprite->setBlendFunc(BlendFunc{source, destination});
    } else {
        NodeLoader::onHandleBlendFunc(node, parent, name, source, destination, reader);
    }
}

// LabelTTF

Node* LabelTTFLoader::createNode(Node*, LayoutReader*) { return LabelTTF::create(); }

// SpriteLoader has no text handler of its own, so the fallback ends in NodeLoader's. Naming the
// direct base still matters: a handler added to SpriteLoader later would then be reached without a
// change here.
void LabelTTFLoader::onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                                  LayoutReader* reader) {
    auto* label = dynamic_cast<LabelTTF*>(node);
    if (label && name == "string") {
        label->setString(value);
    } else {
        SpriteLoader::onHandleText(node, parent, name, value, reader);
    }
}

void LabelTTFLoader::onHandleFont(Node* node, Node* parent, const std::string& name, const std::string& value,
                                  LayoutReader* reader) {
    auto* label = dynamic_cast<LabelTTF*>(node);
    if (label && name == "fontName") {
        label->setFontName(value);
    } else {
        SpriteLoader::onHandleFont(node, parent, name, value, reader);
    }
}

// The size comes as a float and isn't rounded here, so a layout may ask for 22.5.
void LabelTTFLoader::onHandleFloat(Node* node, Node* parent, const std::string& name, float value,
                                   LayoutReader* reader) {
    auto* label = dynamic_cast<LabelTTF*>(node);
    if (label && name == "fontSize") {
        label->setFontSize(value);
    } else {
        SpriteLoader::onHandleFloat(node, parent, name, value, reader);
    }
}

// The text box goes by the name "dimensions". A plain "size" isn't taken here, which leaves
// TextFieldLoader free to give that name its own meaning.
void LabelTTFLoader::onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                                  LayoutReader* reader) {
    auto* label = dynamic_cast<LabelTTF*>(node);
    if (label && name == "dimensions") {
        label->setDimensions(value);
    } else {
        SpriteLoader::onHandleSize(node, parent, name, value, reader);
    }
}

void LabelTTFLoader::onHandleInteger(Node* node, Node* parent, const std::string& name, int value,
                                     LayoutReader* reader) {
    auto* label = dynamic_cast<LabelTTF*>(node);
    // The range test guards the cast to the enum. A value outside 0 to 2 isn't clamped:
    // "horizontalAlignment" with 3 fails this test, fails the next one by its name, and goes to
    // SpriteLoader like an unknown property.
    if (label && name == "horizontalAlignment" && value >= 0 && value <= 2) {
        label->setHorizontalAlignment(static_cast<TextAlignment>(value));
    } else if (label && name == "verticalAlignment" && value >= 0 && value <= 2) {
        label->setVerticalAlignment(static_cast<VerticalTextAlignment>(value));
    } else {
        SpriteLoader::onHandleInteger(node, parent, name, value, reader);
    }
}

// TextField

Node* TextFieldLoader::createNode(Node*, LayoutReader*) { return TextField::create(); }

// The placeholder and the text proper are separate: "string" falls through to LabelTTFLoader,
// which sets it when the field casts to LabelTTF.
void TextFieldLoader::onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                                   LayoutReader* reader) {
    auto* field = dynamic_cast<TextField*>(node);
    if (field && name == "placeholder") {
        field->setPlaceHolder(value);
    } else {
        LabelTTFLoader::onHandleText(node, parent, name, value, reader);
    }
}

// Only the placeholder's colour is special. Other colours go up the chain, and as neither
// LabelTTFLoader nor SpriteLoader handles colours, they end at NodeLoader.
void TextFieldLoader::onHandleColor(Node* node, Node* parent, const std::string& name, const Color3B& value,
                                    LayoutReader* reader) {
    auto* field = dynamic_cast<TextField*>(node);
    if (field && name == "placeholderColor") {
        field->setColorSpaceHolder(value);
    } else {
        LabelTTFLoader::onHandleColor(node, parent, name, value, reader);
    }
}

// "touchEnabled" has to be matched here although LayerLoader knows it too, because the bases of
// this loader run through SpriteLoader and never pass LayerLoader.
void TextFieldLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value,
                                   LayoutReader* reader) {
    auto* field = dynamic_cast<TextField*>(node);
    if (field && name == "secure") {
        field->setSecureTextEntry(value);
    } else if (field && name == "touchEnabled") {
        field->setTouchEnabled(value);
    } else {
        LabelTTFLoader::onHandleBool(node, parent, name, value, reader);
    }
}

// Catches "size" before the base classes see it. "dimensions" still goes to LabelTTFLoader and the
// same setter name, so of the two the one handled last counts.
void TextFieldLoader::onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                                   LayoutReader* reader) {
    auto* field = dynamic_cast<TextField*>(node);
    if (field && name == "size") {
        field->setDimensions(value);
    } else {
        LabelTTFLoader::onHandleSize(node, parent, name, value, reader);
    }
}

// Menu

Node* MenuLoader::createNode(Node*, LayoutReader*) {
    Menu* menu = Menu::create();
    // Done at creation, before a handler can run, so a position handled later replaces it. If
    // create fails, the null goes back to the caller.
    if (menu) menu->setPosition(0, 0);
    return menu;
}

// "enabled" is the menu's own switch and is distinct from "touchEnabled", which isn't matched here
// and goes on to LayerLoader.
void MenuLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) {
    auto* menu = dynamic_cast<Menu*>(node);
    if (menu && name == "enabled") {
        menu->setEnabled(value);
    } else {
        LayerLoader::onHandleBool(node, parent, name, value, reader);
    }
}

Node* MenuItemLoader::createNode(Node*, LayoutReader*) { return MenuItem::create(); }

// MenuItemImageLoader adds no handler for booleans, so "enabled" on its items is dealt with here
// as well.
void MenuItemLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) {
    auto* item = dynamic_cast<MenuItem*>(node);
    if (item && name == "enabled") {
        item->setEnabled(value);
    } else {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    }
}

// Target and selector arrive as a pair and are set in one call, so the item never holds the target
// of one and the selector of another. A control button uses the same property name but gets it
// through onHandleControlSelector, with an events value besides.
void MenuItemLoader::onHandleMenuSelector(Node* node, Node* parent, const std::string& name, Ref* target,
                                          SEL_MenuHandler selector, LayoutReader* reader) {
    auto* item = dynamic_cast<MenuItem*>(node);
    if (item && name == "selector") {
        item->setTarget(target, selector);
    } else {
        NodeLoader::onHandleMenuSelector(node, parent, name, target, selector, reader);
    }
}

Node* MenuItemImageLoader::createNode(Node*, LayoutReader*) { return MenuItemImage::create(); }

void MenuItemImageLoader::onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                                        LayoutReader* reader) {
    auto* item = dynamic_cast<MenuItemImage*>(node);
    // Other names leave before the image lookup, so the last else below can only mean "disabled".
    // A fourth name added here needs its own branch there, or it would set the disabled frame.
    if (!item || (name != "normal" && name != "selected" && name != "disabled"))
        return MenuItemLoader::onHandleImage(node, parent, name, value, reader);
    // One lookup serves the three names. On a miss the frames set earlier stay, and the rest of
    // the item can still be filled in.
    SpriteFrame* frame = spriteFrameForImage(value);
    if (!frame) return missingImage(name, value);
    if (name == "normal") {
        item->setNormalSpriteFrame(frame);
    } else if (name == "selected") {
        item->setSelectedSpriteFrame(frame);
    } else {
        item->setDisabledSpriteFrame(frame);
    }
}

// ControlButton

Node* ControlButtonLoader::createNode(Node*, LayoutReader*) { return ControlButton::create(); }

// Has to agree with the handlers below: "selector" is expected in onHandleControlSelector and
// "selected" in onHandleBool. A kind that doesn't fit would bring the value to a handler that
// doesn't know the name.
PropertyKind ControlButtonLoader::propertyKind(const std::string& name) const {
    if (name == "selector") return PropertyKind::ControlSelector;
    // For MenuItemImageLoader "selected" names a picture, for a button it is an on/off state. The
    // kind therefore depends on the loader, not on the name alone.
    if (name == "selected") return PropertyKind::Bool;
    return LayerLoader::propertyKind(name);
}

void ControlButtonLoader::onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                                       LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    ControlState state;
    // The order of the two tests matters little, but state may be read only when both hold, since
    // stateOfSuffix fills it in only on success. "title" sets the normal title, "titleHighlighted"
    // the highlighted one.
    if (button && stateOfSuffix(name, "title", state)) {
        button->setTitleForState(value, state);
    } else {
        LayerLoader::onHandleText(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::onHandleColor(Node* node, Node* parent, const std::string& name, const Color3B& value,
                                        LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    ControlState state;
    // The longer stem keeps colours apart from titles: "titleColorSelected" leaves "Selected" and
    // sets the colour for that state, while a name without the whole stem fails and goes to
    // LayerLoader.
    if (button && stateOfSuffix(name, "titleColor", state)) {
        button->setTitleColorForState(value, state);
    } else {
        LayerLoader::onHandleColor(node, parent, name, value, reader);
    }
}

// The font takes no state suffix, unlike titles, colours and backgrounds: it is set for the normal
// state, and "titleFontNameDisabled" goes to LayerLoader as unknown.
void ControlButtonLoader::onHandleFont(Node* node, Node* parent, const std::string& name, const std::string& value,
                                       LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "titleFontName") {
        button->setTitleTTFForState(value, kControlStateNormal);
    } else {
        LayerLoader::onHandleFont(node, parent, name, value, reader);
    }
}

// As with the font name, only the normal state can be set. Name and size are separate properties,
// and neither handler waits for the other.
void ControlButtonLoader::onHandleFloat(Node* node, Node* parent, const std::string& name, float value,
                                        LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "titleFontSize") {
        button->setTitleTTFSizeForState(value, kControlStateNormal);
    } else {
        LayerLoader::onHandleFloat(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                                        LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    ControlState state;
    // Past this line the node is a button and state has been filled in, so both can be used below
    // without another test. "backgroundDisabled" gives the disabled state, "background" the normal
    // one.
    if (!button || !stateOfSuffix(name, "background", state))
        return LayerLoader::onHandleImage(node, parent, name, value, reader);
    // Asks for a whole Scale9Sprite where the other image handlers ask for a frame, because the
    // button takes a sprite for each state. On a miss that state's background isn't touched.
    if (Scale9Sprite* sprite = scale9SpriteForImage(value)) {
        button->setBackgroundSpriteForState(sprite, state);
    } else {
        missingImage(name, value);
    }
}

void ControlButtonLoader::onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                                       LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    // Both names lead to the same setter, so if a layout gives both, the one handled last wins.
    if (button && (name == "preferredSize" || name == "size")) {
        button->setPreferredSize(value);
    } else {
        LayerLoader::onHandleSize(node, parent, name, value, reader);
    }
}

// "selected" reaches this handler as a boolean because propertyKind says so. "touchEnabled" isn't
// matched and goes on to LayerLoader.
void ControlButtonLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value,
                                       LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "enabled") {
        button->setEnabled(value);
    } else if (button && name == "selected") {
        button->setSelected(value);
    } else if (button && name == "zoomOnTouchDown") {
        button->setZoomOnTouchDown(value);
    } else {
        LayerLoader::onHandleBool(node, parent, name, value, reader);
    }
}

void ControlButtonLoader::onHandleControlSelector(Node* node, Node* parent, const std::string& name, Ref* target,
                                                  SEL_ControlHandler selector, unsigned int events,
                                                  LayoutReader* reader) {
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "selector") {
        // The target, the selector and the events they answer to are registered in one call, so
        // they can't get out of step.
        button->addTargetWithActionForControlEvents(target, selector, events);
    } else {
        LayerLoader::onHandleControlSelector(node, parent, name, target, selector, events, reader);
    }
}

// ScrollView

Node* ScrollViewLoader::createNode(Node*, LayoutReader*) { return ScrollView::create(); }

// Sends layers and other children down different paths. A null child casts to null and so takes
// the base path, as does a child of a node that isn't a ScrollView.
void ScrollViewLoader::addChildNode(Node* node, Node* child) {
    auto* view = dynamic_cast<ScrollView*>(node);
    auto* layer = dynamic_cast<Layer*>(child);
    if (view && layer) {
        // The child's own z order and tag are passed along as they are at this moment, so that
        // adding it doesn't lose what was set on it before.
        view->addTouchableChild(layer, child->getZOrder(), child->getTag());
    } else {
        LayerLoader::addChildNode(node, child);
    }
}

void ScrollViewLoader::onHandleSize(Node* node, Node* parent, const std::string& name, const Size& value,
                                    LayoutReader* reader) {
    auto* view = dynamic_cast<ScrollView*>(node);
    // "size" means the visible window here, not the scrolled content, which has a name of its own:
    // a window of 300 x 200 can show content of 300 x 900. Both tests must come before the base
    // call, or NodeLoader would decide what the names mean.
    if (view && (name == "viewSize" || name == "size")) {
        view->setViewSize(value);
    } else if (view && name == "contentSize") {
        view->setContentSize(value);
    } else {
        LayerLoader::onHandleSize(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::onHandlePoint(Node* node, Node* parent, const std::string& name, const Point& value,
                                     LayoutReader* reader) {
    auto* view = dynamic_cast<ScrollView*>(node);
    if (view && name == "contentOffset") {
        view->setContentOffset(value, false);
    } else {
        LayerLoader::onHandlePoint(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::onHandleInteger(Node* node, Node* parent, const std::string& name, int value,
                                       LayoutReader* reader) {
    auto* view = dynamic_cast<ScrollView*>(node);
    // The range test guards the cast to the enum; a direction such as 3 isn't clamped but goes to
    // LayerLoader like an unknown name.
    if (view && name == "direction" && value >= 0 && value <= 2) {
        view->setDirection(static_cast<ScrollView::Direction>(value));
    } else {
        LayerLoader::onHandleInteger(node, parent, name, value, reader);
    }
}

// "scrollBarAutoHide" may come before or after "scrollBarImages": the handler of the images passes
// on the value it finds, and this one sets it directly.
void ScrollViewLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value,
                                    LayoutReader* reader) {
    auto* view = dynamic_cast<ScrollView*>(node);
    if (view && name == "bounceable") {
        view->setBounceable(value);
    } else if (view && name == "clipping") {
        view->setClippingToBounds(value);
    } else if (view && name == "paging") {
        view->setPagingEnabled(value);
    } else if (view && name == "scrollBarAutoHide") {
        view->setScrollBarAutoHide(value);
    } else {
        LayerLoader::onHandleBool(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                                    LayoutReader* reader) {
    auto* view = dynamic_cast<ScrollView*>(node);
    if (!view || name != "scrollBarImages") return LayerLoader::onHandleText(node, parent, name, value, reader);
    // Splits at the first comma only and trims nothing: "a.png,b.png" gives "a.png" and "b.png",
    // "a.png, b.png" leaves a space before the second name, and "a,b,c" gives "a" and "b,c".
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos) {
        // Without a comma there is no second name, so the scroll bar is left as it was. The
        // property was recognised, so it isn't passed to LayerLoader either.
        log("layout: \"scrollBarImages\" needs \"track,mark\", not \"%s\"", value.c_str());
        return;
    }
    // The current auto-hide setting is handed back in, so that giving the images doesn't reset it.
    view->setScrollBarImages(value.substr(0, comma), value.substr(comma + 1), view->isScrollBarAutoHide());
}

// LabelAtlas

Node* LabelAtlasLoader::createNode(Node*, LayoutReader* reader) {
    // These are read straight from the reader because LabelAtlas::create wants them all at once,
    // before a handler could deliver them. A null pointer stands for an absent attribute.
    const char* sheet = reader->getAttribute("sheet");
    const char* prefix = reader->getAttribute("prefix");
    const char* text = reader->getAttribute("string");
    // The sheet is the one attribute without a fallback. The caller gets null and has to cope with
    // having no node.
    if (!sheet) {
        log("layout: <LabelAtlas> needs a \"sheet\"");
        return nullptr;
    }
    // Absent text and an absent prefix become empty strings, so no null pointer is passed on.
    return LabelAtlas::create(text ? text : "", sheet, prefix ? prefix : "");
}

// "string" is accepted here too and replaces the text given at creation. "sheet" and "prefix" are
// dropped without a word, since passing them on would offer NodeLoader names that have already
// been used.
void LabelAtlasLoader::onHandleText(Node* node, Node* parent, const std::string& name, const std::string& value,
                                    LayoutReader* reader) {
    auto* label = dynamic_cast<LabelAtlas*>(node);
    if (label && name == "string") {
        label->setString(value);
    } else if (!label || (name != "sheet" && name != "prefix")) {  // those made the label
        NodeLoader::onHandleText(node, parent, name, value, reader);
    }
}

void LabelAtlasLoader::onHandleFloat(Node* node, Node* parent, const std::string& name, float value,
                                     LayoutReader* reader) {
    auto* label = dynamic_cast<LabelAtlas*>(node);
    if (label && name == "spacing") {
        label->setSpacing(value);
    } else {
        NodeLoader::onHandleFloat(node, parent, name, value, reader);
    }
}

// ProgressTimer

Node* ProgressTimerLoader::createNode(Node*, LayoutReader* reader) {
    // Read at creation because ProgressTimer::create takes the sprite it is to show.
    const char* image = reader->getAttribute("image");
    Sprite* sprite = image ? spriteForImage(image) : Sprite::create();
    if (!sprite) {
        // A name that can't be resolved is logged, and an empty sprite takes its place, so the
        // timer is still built and its other properties have a node to go to.
        missingImage("image", image);
        sprite = Sprite::create();
    }
    return ProgressTimer::create(sprite);
}

void ProgressTimerLoader::onHandleImage(Node* node, Node* parent, const std::string& name, const std::string& value,
                                        LayoutReader* reader) {
    // The image made the timer.
    if (!dynamic_cast<ProgressTimer*>(node) || name != "image")
        NodeLoader::onHandleImage(node, parent, name, value, reader);
}

void ProgressTimerLoader::onHandleInteger(Node* node, Node* parent, const std::string& name, int value,
                                          LayoutReader* reader) {
    auto* timer = dynamic_cast<ProgressTimer*>(node);
    // Only 0 and 1 may be cast to the enum; another number goes to NodeLoader as if the name were
    // unknown.
    if (timer && name == "type" && (value == 0 || value == 1)) {
        timer->setType(static_cast<ProgressTimer::Type>(value));
    } else {
        NodeLoader::onHandleInteger(node, parent, name, value, reader);
    }
}

void ProgressTimerLoader::onHandleFloat(Node* node, Node* parent, const std::string& name, float value,
                                        LayoutReader* reader) {
    auto* timer = dynamic_cast<ProgressTimer*>(node);
    if (timer && name == "percentage") {
        timer->setPercentage(value);
    } else {
        NodeLoader::onHandleFloat(node, parent, name, value, reader);
    }
}

// Both properties are passed on as read, without limiting their coordinates to a range here.
void ProgressTimerLoader::onHandlePoint(Node* node, Node* parent, const std::string& name, const Point& value,
                                        LayoutReader* reader) {
    auto* timer = dynamic_cast<ProgressTimer*>(node);
    if (timer && name == "midpoint") {
        timer->setMidpoint(value);
    } else if (timer && name == "barChangeRate") {
        timer->setBarChangeRate(value);
    } else {
        NodeLoader::onHandlePoint(node, parent, name, value, reader);
    }
}

void ProgressTimerLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value,
                                       LayoutReader* reader) {
    auto* timer = dynamic_cast<ProgressTimer*>(node);
    if (timer && name == "reverse") {
        timer->setReverseDirection(value);
    } else {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    }
}

// ClippingRectNode

Node* ClippingRectNodeLoader::createNode(Node*, LayoutReader*) { return ClippingRectNode::create(); }

// The region is separate from the switch below, so it can be given while clipping is off, and the
// two may come in either order.
void ClippingRectNodeLoader::onHandleRect(Node* node, Node* parent, const std::string& name, const Rect& value,
                                          LayoutReader* reader) {
    auto* clipper = dynamic_cast<ClippingRectNode*>(node);
    if (clipper && name == "clippingRegion") {
        clipper->setClippingRegion(value);
    } else {
        NodeLoader::onHandleRect(node, parent, name, value, reader);
    }
}

void ClippingRectNodeLoader::onHandleBool(Node* node, Node* parent, const std::string& name, bool value,
                                          LayoutReader* reader) {
    auto* clipper = dynamic_cast<ClippingRectNode*>(node);
    if (clipper && name == "clippingEnabled") {
        clipper->setClippingEnabled(value);
    } else {
        NodeLoader::onHandleBool(node, parent, name, value, reader);
    }
}

// The strings must match the names used in layouts exactly; changing one breaks the layouts that
// use it. The loaders are passed straight on, and this method keeps no reference to them.
void NodeLoaderLibrary::registerDefaultLoaders() {
    registerLoader("Node", NodeLoader::loader());
    registerLoader("Layer", LayerLoader::loader());
    registerLoader("LayerColor", LayerColorLoader::loader());
    registerLoader("Scene", SceneLoader::loader());
    registerLoader("Sprite", SpriteLoader::loader());
    registerLoader("Scale9Sprite", Scale9SpriteLoader::loader());
    registerLoader("LabelTTF", LabelTTFLoader::loader());
    registerLoader("TextField", TextFieldLoader::loader());
    registerLoader("Menu", MenuLoader::loader());
    registerLoader("MenuItem", MenuItemLoader::loader());
    registerLoader("MenuItemImage", MenuItemImageLoader::loader());
    // The same class under a second name, with an object of its own: items of either name are made
    // as MenuItemImage and take the same three pictures.
    registerLoader("MenuItemSprite", MenuItemImageLoader::loader());
    registerLoader("ControlButton", ControlButtonLoader::loader());
    registerLoader("ScrollView", ScrollViewLoader::loader());
    registerLoader("LabelAtlas", LabelAtlasLoader::loader());
    registerLoader("ProgressTimer", ProgressTimerLoader::loader());
    registerLoader("ClippingRectNode", ClippingRectNodeLoader::loader());
}

}  // namespace engine
