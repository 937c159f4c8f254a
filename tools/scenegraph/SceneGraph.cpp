/*
 * Reads a live node tree and describes it as an SVG picture or an indented text dump, and tells
 * whether a point can reach a node. snapshotSvg goes through nodesInDrawOrder, so later nodes are
 * painted over earlier ones, while dumpTree follows the parent-child structure. Both take state
 * facts from detailsOf and shown text from textOf, so a change there alters both outputs. Nodes
 * must stay alive and the tree unchanged during a call.
 */
#include "scenegraph/SceneGraph.h"

#include <cstdio>
#include <functional>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextField.h"

using namespace engine;

namespace scenegraph {

namespace {

// Works byte by byte, which leaves UTF-8 intact because the replaced characters are all ASCII. A
// newline becomes a backslash and an n, so a text with several lines still fits on one line of the
// dump.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
    return buffer;
}

// Extra facts about a node for the picture: frame, state.
std::string detailsOf(Node* node) {
    std::string out;
    auto add = [&](const std::string& fact) {
        if (fact.empty()) return;
        if (!out.empty()) out += " ";
        out += fact;
    };
    // The order of this chain matters: a TextField or LabelTTF that is also a Sprite must be
    // caught before the Sprite test, or a frame name would be listed for it.
    if (auto* field = dynamic_cast<TextField*>(node)) {
        if (field->isSecureTextEntry()) add("secure");
        if (field->isAttachedWithIME()) add("keyboard");
    } else if (dynamic_cast<LabelTTF*>(node)) {
        // its text is drawn
    } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        add(sprite->getDisplayFrameName());
    } else if (auto* nine = dynamic_cast<Scale9Sprite*>(node)) {
        add(nine->getDisplayFrameName());
    }
    // This test and the two below stand outside the chain, so one node can collect facts from
    // several of them, joined by blanks.
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        if (!item->isEnabled()) add("disabled");
        if (item->isSelected()) add("selected");
    }
    if (auto* control = dynamic_cast<Control*>(node)) {
        if (!control->isEnabled()) add("disabled");
        if (control->isSelected()) add("selected");
        if (control->isHighlighted()) add("highlighted");
    }
    if (auto* view = dynamic_cast<ScrollView*>(node)) {
        const Point offset = view->getContentOffset();
        add("offset " + number(offset.x) + "," + number(offset.y));
        if (view->isPagingEnabled())
            add("page " + std::to_string(view->getCurrentPage()) + "/" + std::to_string(view->getPageCount()));
    }
    return out;
}

const char* strokeOf(Node* node) {
    // The first match wins, so a LayerColor has to be tested before Layer to get its own colour.
    if (dynamic_cast<Scene*>(node)) return "#888888";
    if (dynamic_cast<LayerColor*>(node)) return "#2a7ab0";
    if (dynamic_cast<Layer*>(node)) return "#3c9a3c";
    return "#b05a2a";
}

}  // namespace

std::vector<Node*> nodesInDrawOrder(Node* root) {
    std::vector<Node*> out;
    if (!root) return out;
    std::function<void(Node*)> walk = [&](Node* node) {
        const unsigned int count = node->getChildrenCount();
        unsigned int i = 0;
        // Relies on the children being sorted by z, as it stops at the first one that is not
        // negative. With z values -2, -1, 0 and 5, two children come before the node; the second
        // loop goes on from the same i with the other two. Hidden nodes are listed too.
        for (; i < count && node->getChildAt(i)->getZOrder() < 0; ++i) walk(node->getChildAt(i));
        out.push_back(node);
        for (; i < count; ++i) walk(node->getChildAt(i));
    };
    walk(root);
    return out;
}

// The result points at a string obtained by reference from the node: don't free it, and copy it if
// it must outlast the node. An empty text still gives a pointer, unlike a node without text.
// TextField is tested first so that no later branch can return its plain content.
const std::string* textOf(Node* node) {
    // What the field draws: its placeholder, its text, or for a secure field
    // the mask; never a secret in clear.
    if (auto* field = dynamic_cast<TextField*>(node)) return &field->getDisplayedString();
    if (auto* label = dynamic_cast<LabelProtocol*>(node)) return &label->getString();
    if (auto* button = dynamic_cast<ControlButton*>(node)) return &button->getCurrentTitle();
    return nullptr;
}

bool reachableAt(Node* node, const Point& p) {
    const Size win = Director::getInstance()->getWinSize();
    if (!Rect(0, 0, win.width, win.height).containsPoint(p)) return false;
    // Starts at the parent because a node's own clip limits only its children. The clip is
    // compared with p directly, so both must be in world space. Visibility, the node's own box and
    // nodes lying on top are not looked at.
    for (Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        Rect clip;
        if (ancestor->getChildClipBox(clip) && !clip.containsPoint(p)) return false;
    }
    return true;
}

std::string snapshotSvg(Node* root) {
    const Size win = Director::getInstance()->getWinSize();
    std::ostringstream svg;
    // The size is doubled but the viewBox is not, so one unit is drawn two pixels wide: a 480x320
    // window gives a 960x640 picture.
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(win.width * 2) << "\" height=\""
        << number(win.height * 2) << "\" viewBox=\"0 0 " << number(win.width) << " " << number(win.height)
        << "\" font-family=\"sans-serif\">\n";
    svg << "<rect x=\"0\" y=\"0\" width=\"" << number(win.width) << "\" height=\"" << number(win.height)
        << "\" fill=\"#fafafa\" stroke=\"#000\" stroke-width=\"0.5\"/>\n";
    for (Node* node : nodesInDrawOrder(root)) {
        const Rect box = node->worldBoundingBox();
        const bool shown = node->isVisibleInTree();
        std::string label = node->getClassName();
        if (!node->getName().empty()) label += " " + node->getName();
        if (node->getTag() != Node::kInvalidTag) label += " #" + std::to_string(node->getTag());
        const std::string details = detailsOf(node);
        if (!details.empty()) label += " " + details;
        const std::string* text = textOf(node);

        const float x = box.getMinX();
        // World y grows upwards and SVG y downwards, so the box's top edge becomes its y. In a
        // window 320 high, a box from 100 to 140 starts at 180.
        const float y = win.height - box.getMaxY();
        svg << "<g opacity=\"" << (shown ? "1" : "0.35") << "\">";
        svg << "<title>" << escape(label + (text ? " \"" + *text + "\"" : std::string())) << "</title>";
        // Either side being zero is enough for the cross, whose two 6-unit strokes meet at the
        // box's top left corner.
        if (box.size.width <= 0 || box.size.height <= 0) {
            // A node without a size: a cross at its place.
            svg << "<path d=\"M" << number(x - 3) << " " << number(y) << "h6M" << number(x) << " " << number(y - 3)
                << "v6\" stroke=\"" << strokeOf(node) << "\" stroke-width=\"0.5\"/>";
        } else {
            svg << "<rect x=\"" << number(x) << "\" y=\"" << number(y) << "\" width=\"" << number(box.size.width)
                << "\" height=\"" << number(box.size.height) << "\" fill=\"none\" stroke=\"" << strokeOf(node)
                << "\" stroke-width=\"0.5\"" << (dynamic_cast<Layer*>(node) ? " stroke-opacity=\"0.4\"" : "")
                << (shown ? "" : " stroke-dasharray=\"2,2\"") << "/>";
        }
        svg << "<text x=\"" << number(x + 1) << "\" y=\"" << number(y + 4) << "\" font-size=\"3.5\" fill=\""
            << strokeOf(node) << "\">" << escape(label) << "</text>";
        if (text) {
            // SVG places text by its baseline, so 2 units are added to bring the 6-unit letters
            // down to about the middle of the box.
            svg << "<text x=\"" << number(box.getMidX()) << "\" y=\"" << number(win.height - box.getMidY() + 2)
                << "\" font-size=\"6\" text-anchor=\"middle\" fill=\"#000\">" << escape(*text) << "</text>";
        }
        svg << "</g>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace scenegraph

namespace scenegraph {

namespace {
// Writes the parent before its children whatever their z, so negative children come after it here.
// Depth 2 indents by four blanks.
void dumpNode(Node* node, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << node->getClassName();
    if (!node->getName().empty()) out << " " << node->getName();
    if (node->getTag() != Node::kInvalidTag) out << " #" << node->getTag();
    const std::string details = detailsOf(node);
    if (!details.empty()) out << " " << details;
    // Asks isVisible, whereas the SVG asks isVisibleInTree, so the two outputs can mark different
    // nodes as hidden.
    if (!node->isVisible()) out << " hidden";
    const Rect box = node->worldBoundingBox();
    out << " (" << number(box.getMidX()) << "," << number(box.getMidY()) << ")";
    if (const std::string* text = textOf(node)) out << " \"" << escape(*text) << "\"";
    out << "\n";
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) dumpNode(node->getChildAt(i), depth + 1, out);
}
}  // namespace

// A null root gives an empty string.
std::string dumpTree(Node* root) {
    std::ostringstream out;
    if (root) dumpNode(root, 0, out);
    return out.str();
}

}  // namespace scenegraph
