/*
 * Builds a node tree from layout XML. A read parses the text, then readNode walks the elements
 * recursively: it picks a loader, lets it create the node, hands it the typed property values,
 * reads the children and finally binds the member name and tells the listener. The parsers at the
 * top return nullopt for text they cannot use, so one bad value is logged and the rest of the tree
 * still loads. The members m_owner, m_root, m_rootParentSize and m_element describe the read in
 * progress, and callbacks reach them through the reader that is passed along.
 */
#include "engine/layout/LayoutReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// Attributes the reader itself reads; they are not node properties.
bool isReaderAttribute(const char* name) {
    // An attribute that the reader starts to use itself must be added here, or applyProperties
    // will offer it to the loader as a property.
    return std::strcmp(name, "class") == 0 || std::strcmp(name, "member") == 0 || std::strcmp(name, "target") == 0 ||
           std::strcmp(name, "events") == 0;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, since substr throws when its start is npos.
    if (first == std::string::npos) return std::string();
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Empty pieces are kept and the result has at least one element: "1, 2" gives "1" and "2", "1,,2"
// gives three pieces, and "" gives one empty piece. Callers rely on this when they compare the
// count to refuse malformed lists.
std::vector<std::string> splitList(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        out.push_back(trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up, so "12px" fails although its first two characters parse.
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

// Going through parseNumber allows any notation of a whole number: "1e3" gives 1000 and "3.0"
// gives 3. "2.5" is refused, because cutting its fraction gives 2, which no longer equals the
// value.
std::optional<int> parseInteger(const std::string& text) {
    const auto value = parseNumber(text);
    if (!value || *value != static_cast<double>(static_cast<long long>(*value)) || *value < -2147483648.0 ||
        *value > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(*value);
}

// A length in points, or "n%" of `whole`.
std::optional<float> parseLength(const std::string& text, float whole) {
    // The second trim lets "50 %" pass as well as "50%"; with a whole of 320 both give 160.
    if (!text.empty() && text.back() == '%') {
        const auto percent = parseNumber(trim(text.substr(0, text.size() - 1)));
        if (!percent) return std::nullopt;
        return static_cast<float>(*percent / 100.0 * whole);
    }
    const auto value = parseNumber(text);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

// Each half is measured against its own whole and the two forms may be mixed: "50%, 20" in 320 by
// 480 gives 160 and 20.
std::optional<std::pair<float, float>> parsePair(const std::string& text, float wholeX, float wholeY,
                                                 bool percentAllowed) {
    const auto parts = splitList(text, ',');
    if (parts.size() != 2) return std::nullopt;
    // Callers that forbid percentages pass wholes of 0, so without this test "50%" would quietly
    // turn into 0.
    if (!percentAllowed && (parts[0].find('%') != std::string::npos || parts[1].find('%') != std::string::npos))
        return std::nullopt;
    const auto x = parseLength(parts[0], wholeX);
    const auto y = parseLength(parts[1], wholeY);
    if (!x || !y) return std::nullopt;
    return std::make_pair(*x, *y);
}

// The match is exact and case-sensitive, so "True" or "yes" counts as a bad value.
std::optional<bool> parseBool(const std::string& text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

// Takes "#rrggbb" or three decimal channels. "#ff8000" and "255, 128, 0" give the same color; the
// short form "#fff" is not seven characters long, falls through to the list and fails there with a
// single part.
std::optional<Color3B> parseColor(const std::string& text) {
    if (text.size() == 7 && text[0] == '#') {
        unsigned int rgb = 0;
        auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
        // Parsing stops without an error at the first character that is not a hex digit, so
        // "#12g456" is caught only by comparing the end pointer.
        if (ec != std::errc() || ptr != text.data() + 7) return std::nullopt;
        // Each cast keeps the low eight bits, so the shifts by 16 and 8 leave just the wanted
        // channel.
        return Color3B(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb));
    }
    const auto parts = splitList(text, ',');
    if (parts.size() != 3) return std::nullopt;
    std::uint8_t channels[3];
    for (int i = 0; i < 3; ++i) {
        const auto v = parseInteger(parts[i]);
        if (!v || *v < 0 || *v > 255) return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(*v);
    }
    return Color3B(channels[0], channels[1], channels[2]);
}

// The names of the labelled properties and the numbers they stand for; they
// match the engine's enumerations (TextAlignment, VerticalTextAlignment,
// ScrollView::Direction, ProgressTimer::Type).
const std::unordered_map<std::string, std::unordered_map<std::string, int>>& labelTables() {
    static const std::unordered_map<std::string, std::unordered_map<std::string, int>> tables = {
        {"horizontalAlignment", {{"left", 0}, {"center", 1}, {"right", 2}}},
        {"verticalAlignment", {{"top", 0}, {"center", 1}, {"bottom", 2}}},
        {"direction", {{"horizontal", 0}, {"vertical", 1}, {"both", 2}}},
        {"type", {{"radial", 0}, {"bar", 1}}},
    };
    return tables;
}

// A word counts only in the table of its own property: "right" is 2 for horizontalAlignment but
// fails for verticalAlignment. Text not found there is tried as an integer, so "2" works in place
// of "right".
std::optional<int> parseLabeled(const std::string& property, const std::string& text) {
    const auto& tables = labelTables();
    auto table = tables.find(property);
    if (table != tables.end()) {
        auto it = table->second.find(text);
        if (it != table->second.end()) return it->second;
    }
    return parseInteger(text);
}

// The numbers are OpenGL's blend factor constants, handed on as they are. A numeric factor must be
// written in decimal: "770" equals srcAlpha (0x0302), while "0x0302" fails because parsing stops
// at the "x".
std::optional<unsigned int> parseBlendFactor(const std::string& text) {
    static const std::unordered_map<std::string, unsigned int> factors = {
        {"zero", 0},          {"one", 1},
        {"srcColor", 0x0300}, {"oneMinusSrcColor", 0x0301},
        {"srcAlpha", 0x0302}, {"oneMinusSrcAlpha", 0x0303},
        {"dstAlpha", 0x0304}, {"oneMinusDstAlpha", 0x0305},
        {"dstColor", 0x0306}, {"oneMinusDstColor", 0x0307},
    };
    auto it = factors.find(text);
    if (it != factors.end()) return it->second;
    const auto v = parseInteger(text);
    if (!v || *v < 0) return std::nullopt;
    return static_cast<unsigned int>(*v);
}

// Control events by name, joined with '|', or a number; touch-up-inside when absent.
std::optional<unsigned int> parseEvents(const char* attribute) {
    // Each name stands for one bit, so the parts combine with OR: "touchDown|touchUpInside" gives
    // 1 | 32 = 33. A numeric part may hold several bits already.
    static const std::unordered_map<std::string, unsigned int> events = {
        {"touchDown", 1},      {"dragInside", 2},      {"dragOutside", 4},   {"dragEnter", 8},      {"dragExit", 16},
        {"touchUpInside", 32}, {"touchUpOutside", 64}, {"touchCancel", 128}, {"valueChanged", 256},
    };
    // An empty attribute counts as an absent one. This matters because pugixml returns "" and not
    // null as the value of a missing attribute.
    if (!attribute || !*attribute) return 32u;
    unsigned int mask = 0;
    for (const std::string& part : splitList(attribute, '|')) {
        auto it = events.find(part);
        if (it != events.end()) {
            mask |= it->second;
            continue;
        }
        const auto v = parseInteger(part);
        // One bad part refuses the whole list, so "touchDown|" fails on its empty last piece. Zero
        // is refused too, as it would select no event.
        if (!v || *v <= 0) return std::nullopt;
        mask |= static_cast<unsigned int>(*v);
    }
    return mask;
}

// Images first (sizes and titles then apply to the built picture), selectors
// last, everything else in the order written.
int rankOf(PropertyKind kind) {
    switch (kind) {
        case PropertyKind::Image:
            return 0;
        case PropertyKind::MenuSelector:
        case PropertyKind::ControlSelector:
            return 2;
        default:
            return 1;
    }
}

}  // namespace

LayoutReader* LayoutReader::create(NodeLoaderLibrary* library) { return createAutoreleased<LayoutReader>(library); }

bool LayoutReader::init(NodeLoaderLibrary* library) {
    // The reads use m_library without testing it, so a reader must not come into being without
    // one.
    if (!library) return false;
    m_library = library;
    return true;
}

Node* LayoutReader::readNodeGraphFromFile(const std::string& file, Ref* owner) {
    return readNodeGraphFromFile(file, owner, Director::getInstance()->getWinSize());
}

Node* LayoutReader::readNodeGraphFromFile(const std::string& file, Ref* owner, const Size& parentSize) {
    std::string name = file;
    const std::size_t slash = name.find_last_of('/');
    // The search for a dot starts after the last slash, so a dot in a folder name does not count:
    // "ui.v2/menu" becomes "ui.v2/menu.xml", while "menu.layout" stays as it is.
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) name += ".xml";
    std::string text;
    if (!FileUtils::getInstance()->getFileData(name, text)) {
        log("layout: cannot read the file %s", name.c_str());
        return nullptr;
    }
    m_file = name;
    Node* root = read(text, owner, parentSize);
    // Cleared after the read so that getFileName does not go on naming a file that is done.
    m_file.clear();
    return root;
}

Node* LayoutReader::readNodeGraphFromString(const std::string& text, Ref* owner) {
    return readNodeGraphFromString(text, owner, Director::getInstance()->getWinSize());
}

Node* LayoutReader::readNodeGraphFromString(const std::string& text, Ref* owner, const Size& parentSize) {
    // The messages in read say "the text" when m_file is empty.
    m_file.clear();
    return read(text, owner, parentSize);
}

// The document is a local, so the elements and attribute strings handed around below are valid
// only until this method returns.
Node* LayoutReader::read(const std::string& text, Ref* owner, const Size& parentSize) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        log("layout: %s is not well formed: %s at byte %ld", m_file.empty() ? "the text" : m_file.c_str(),
            parsed.description(), static_cast<long>(parsed.offset));
        return nullptr;
    }
    const pugi::xml_node element = document.document_element();
    if (!element) {
        log("layout: %s holds no node", m_file.empty() ? "the text" : m_file.c_str());
        return nullptr;
    }
    // Loaders, binders and listeners run during the read and might release the reader; this
    // reference holds it until read returns.
    RefPtr<LayoutReader> keep(this);
    m_owner = owner;
    m_rootParentSize = parentSize;
    // A null m_root is what makes readNode record the first node it builds as the root.
    m_root = nullptr;
    Node* root = readNode(element, nullptr);
    // Takes hold of the tree before m_root lets go of it. The reader keeps neither the tree nor
    // the owner after a read.
    RefPtr<Node> result(root);
    m_root = nullptr;
    m_owner = nullptr;
    return result.get();  // still held by the pool, as a create() result is
}

// Tells an absent attribute (nullptr) from one written empty (""). The pointer leads into the
// parsed document, so a loader that needs the text after the read must copy it.
const char* LayoutReader::getAttribute(const std::string& name) const {
    if (!m_element) return nullptr;
    const pugi::xml_attribute attribute = m_element->attribute(name.c_str());
    return attribute ? attribute.value() : nullptr;
}

// A parent's own properties are applied before its children are read, so percentages in a child
// refer to the size the parent was given in the file.
Size LayoutReader::parentSizeOf(Node* parent) const { return parent ? parent->getContentSize() : m_rootParentSize; }

// A missing target and "root" both mean the root, without a log line; a misspelled one is logged
// and treated the same. The result is null for "owner" when the read was given no owner, and the
// casts at the callers then simply fail.
Ref* LayoutReader::targetOf(const pugi::xml_node& element) const {
    const char* target = element.attribute("target").as_string();
    if (std::strcmp(target, "owner") == 0) return m_owner;
    if (*target && std::strcmp(target, "root") != 0)
        log("layout: unknown target \"%s\" on <%s>, the root is used", target, element.name());
    return m_root.get();
}

// Builds one element with its whole subtree, or returns nullptr when no loader is found or the
// loader makes no node. The steps depend on their order: the node must exist before its
// properties, its size must be set before children measure against it, and its children must be in
// place before it is bound and announced.
Node* LayoutReader::readNode(const pugi::xml_node& element, Node* parent) {
    const char* className = element.attribute("class").as_string();
    // The class attribute goes first and the tag name is the fallback, so an element with an
    // unregistered class still loads as the plain node its tag names.
    NodeLoader* loader = *className ? m_library->getLoader(className) : nullptr;
    if (!loader) {
        if (*className) log("layout: no loader for the class %s, <%s> is used", className, element.name());
        loader = m_library->getLoader(element.name());
    }
    if (!loader) {
        log("layout: no loader for <%s>", element.name());
        return nullptr;
    }
    // Keeps the loader alive through the callbacks below, as it is still used after the children
    // are read.
    RefPtr<NodeLoader> keepLoader(loader);
    const pugi::xml_node* outer = m_element;
    // Makes getAttribute answer for this element while createNode runs, for nodes that need
    // attributes at construction. The earlier pointer has to be put back on the failing path as
    // well.
    m_element = &element;
    RefPtr<Node> node(loader->createNode(parent, this));
    if (!node) {
        m_element = outer;
        log("layout: <%s> could not be built", element.name());
        return nullptr;
    }
    // Must come before applyProperties, because a selector on the root element itself already
    // looks for its target in m_root.
    if (!m_root) m_root = node;

    applyProperties(element, node.get(), parent, loader);
    // Put back before the children are read, so getAttribute covers just the creation and the
    // properties of a node.
    m_element = outer;

    for (const pugi::xml_node& childElement : element.children()) {
        // pugixml lists text and other kinds of nodes among the children too; only elements
        // describe layout nodes.
        if (childElement.type() != pugi::node_element) continue;
        // A child that cannot be built is left out with its subtree, and its siblings are still
        // read. A child that succeeds is complete, listener call included, before addChildNode
        // gets it.
        RefPtr<Node> child(readNode(childElement, node.get()));
        if (child) loader->addChildNode(node.get(), child.get());
    }

    // The name is set on the node even when the target is no MemberAssigner. The result of
    // onAssignMember is ignored, so a name the target does not know is no error.
    const char* member = element.attribute("member").as_string();
    if (*member) {
        node->setName(member);
        Ref* target = targetOf(element);
        if (auto* assigner = dynamic_cast<MemberAssigner*>(target))
            assigner->onAssignMember(target, member, node.get());
    }

    if (auto* listener = dynamic_cast<NodeLoadedListener*>(node.get())) listener->onNodeLoaded(node.get(), loader);
    return node.get();
}

// Works in two passes: first the attributes are collected with their kinds and unknown ones
// dropped with a log line, then the rest are applied in rank order.
void LayoutReader::applyProperties(const pugi::xml_node& element, Node* node, Node* parent, NodeLoader* loader) {
    struct Pending {
        std::string name;
        std::string value;
        PropertyKind kind;
    };
    std::vector<Pending> properties;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        if (isReaderAttribute(attribute.name())) continue;
        const PropertyKind kind = loader->propertyKind(attribute.name());
        if (kind == PropertyKind::Unknown) {
            log("layout: unknown property \"%s\" on <%s>", attribute.name(), element.name());
            continue;
        }
        properties.push_back({attribute.name(), attribute.value(), kind});
    }
    // The sort has to be stable, because equal ranks must keep their written order: attributes of
    // kinds Float, Image and Size are applied as Image, Float, Size.
    std::stable_sort(properties.begin(), properties.end(),
                     [](const Pending& a, const Pending& b) { return rankOf(a.kind) < rankOf(b.kind); });
    for (const Pending& p : properties) {
        if (!applyProperty(element, p.name, trim(p.value), p.kind, node, parent, loader))
            log("layout: bad value \"%s\" for \"%s\" on <%s>", p.value.c_str(), p.name.c_str(), element.name());
    }
}

// Converts the trimmed text by its kind and passes the result to the matching loader handler.
// False means the text was unusable; no handler has been called then and applyProperties logs the
// value.
bool LayoutReader::applyProperty(const pugi::xml_node& element, const std::string& name, const std::string& value,
                                 PropertyKind kind, Node* node, Node* parent, NodeLoader* loader) {
    const Size whole = parentSizeOf(parent);
    switch (kind) {
        case PropertyKind::Position: {
            const auto p = parsePair(value, whole.width, whole.height, true);
            if (!p) return false;
            loader->onHandlePoint(node, parent, name, Point(p->first, p->second), this);
            return true;
        }
        // Shares onHandlePoint with Position but refuses percentages, so `name` is what lets a
        // loader tell the properties apart.
        case PropertyKind::Point: {
            const auto p = parsePair(value, 0, 0, false);
            if (!p) return false;
            loader->onHandlePoint(node, parent, name, Point(p->first, p->second), this);
            return true;
        }
        case PropertyKind::Size: {
            const auto s = parsePair(value, whole.width, whole.height, true);
            if (!s) return false;
            loader->onHandleSize(node, parent, name, Size(s->first, s->second), this);
            return true;
        }
        case PropertyKind::Rect: {
            const auto parts = splitList(value, ',');
            if (parts.size() != 4) return false;
            float v[4];
            // All four numbers are parsed before the handler runs, so a bad last one leaves the
            // node untouched. Percentages fail in parseNumber.
            for (int i = 0; i < 4; ++i) {
                const auto n = parseNumber(parts[i]);
                if (!n) return false;
                v[i] = static_cast<float>(*n);
            }
            loader->onHandleRect(node, parent, name, Rect(v[0], v[1], v[2], v[3]), this);
            return true;
        }
        case PropertyKind::Scale: {
            // A comma gives each axis its own factor: "2, 0.5" scales by 2 and 0.5, while "2"
            // alone is used for both.
            if (value.find(',') != std::string::npos) {
                const auto s = parsePair(value, 0, 0, false);
                if (!s) return false;
                loader->onHandleScale(node, parent, name, s->first, s->second, this);
            } else {
                const auto s = parseNumber(value);
                if (!s) return false;
                loader->onHandleScale(node, parent, name, static_cast<float>(*s), static_cast<float>(*s), this);
            }
            return true;
        }
        case PropertyKind::Float: {
            const auto v = parseNumber(value);
            if (!v) return false;
            loader->onHandleFloat(node, parent, name, static_cast<float>(*v), this);
            return true;
        }
        case PropertyKind::Integer: {
            const auto v = parseInteger(value);
            if (!v) return false;
            loader->onHandleInteger(node, parent, name, *v, this);
            return true;
        }
        case PropertyKind::Labeled: {
            const auto v = parseLabeled(name, value);
            if (!v) return false;
            loader->onHandleInteger(node, parent, name, *v, this);
            return true;
        }
        case PropertyKind::Bool: {
            const auto v = parseBool(value);
            if (!v) return false;
            loader->onHandleBool(node, parent, name, *v, this);
            return true;
        }
        case PropertyKind::Byte: {
            const auto v = parseInteger(value);
            // Checked before the cast, which would otherwise wrap 256 to 0.
            if (!v || *v < 0 || *v > 255) return false;
            loader->onHandleByte(node, parent, name, static_cast<std::uint8_t>(*v), this);
            return true;
        }
        case PropertyKind::Color: {
            const auto c = parseColor(value);
            if (!c) return false;
            loader->onHandleColor(node, parent, name, *c, this);
            return true;
        }
        // The attribute is fetched again because `value` arrives trimmed. Empty text is passed on,
        // unlike an empty image or selector name.
        case PropertyKind::Text:
            // Texts keep their blanks.
            loader->onHandleText(node, parent, name, element.attribute(name.c_str()).value(), this);
            return true;
        case PropertyKind::Font:
            loader->onHandleFont(node, parent, name, value, this);
            return true;
        case PropertyKind::Image:
            if (value.empty()) return false;
            loader->onHandleImage(node, parent, name, value, this);
            return true;
        case PropertyKind::BlendFunc: {
            const auto parts = splitList(value, ',');
            if (parts.size() != 2) return false;
            const auto source = parseBlendFactor(parts[0]);
            const auto destination = parseBlendFactor(parts[1]);
            if (!source || !destination) return false;
            loader->onHandleBlendFunc(node, parent, name, *source, *destination, this);
            return true;
        }
        case PropertyKind::MenuSelector:
        case PropertyKind::ControlSelector: {
            if (value.empty()) return false;
            Ref* target = targetOf(element);
            // The cast also gives null for a null target, so a missing owner ends in the "resolves
            // to nothing" line below.
            auto* resolver = dynamic_cast<SelectorResolver*>(target);
            if (kind == PropertyKind::MenuSelector) {
                SEL_MenuHandler selector = resolver ? resolver->onResolveMenuSelector(target, value) : nullptr;
                if (!selector) {
                    log("layout: the menu selector \"%s\" resolves to nothing", value.c_str());
                    // True, because the problem has just been logged; false would make
                    // applyProperties add a "bad value" line.
                    return true;
                }
                loader->onHandleMenuSelector(node, parent, name, target, selector, this);
            } else {
                // Read before the selector is looked up, so a bad event list fails without calling
                // the resolver.
                const auto events = parseEvents(element.attribute("events").value());
                if (!events) return false;
                SEL_ControlHandler selector = resolver ? resolver->onResolveControlSelector(target, value) : nullptr;
                if (!selector) {
                    log("layout: the control selector \"%s\" resolves to nothing", value.c_str());
                    return true;
                }
                loader->onHandleControlSelector(node, parent, name, target, selector, *events, this);
            }
            return true;
        }
        // applyProperties drops this kind beforehand; should it arrive anyway, it leaves the
        // switch and counts as a bad value.
        case PropertyKind::Unknown:
            break;
    }
    return false;
}

}  // namespace engine
