#pragma once

// What a scene graph shows, for the screen tests and the headless client:
// its nodes in drawing order, the text each shows, an SVG picture and a
// plain-text dump of the tree.

#include <string>
#include <vector>

namespace engine {
class Node;
struct Point;
}

namespace scenegraph {

// Every node under `root` (the root included) in drawing order: children of
// negative z, the node, the other children.
std::vector<engine::Node*> nodesInDrawOrder(engine::Node* root);

// The text a node shows (label text, button title; for a text field what it
// draws: the placeholder, the text, or one mask character per byte of a
// secure field's text), or nullptr when it shows none.
const std::string* textOf(engine::Node* node);

// Whether a finger at the world point `p` can reach `node`: the point lies in
// the window and inside the clip of every ancestor that clips its children.
bool reachableAt(engine::Node* node, const engine::Point& p);

// An SVG picture of the tree under `root` in world space (the window's
// size): one box per node with its class, member name, tag, sprite frame
// and text; hidden nodes dashed. Open it in a browser to see a screen.
std::string snapshotSvg(engine::Node* root);

// One line per node, indented by depth: class, member name, tag, state,
// centre in world space and text.
std::string dumpTree(engine::Node* root);

}  // namespace scenegraph
