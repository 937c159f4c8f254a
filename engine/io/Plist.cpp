/*
 * Converts XML property lists to engine objects and back with pugixml. For reading, the text
 * becomes a pugixml tree, an optional plist wrapper is stepped over, and Converter walks the
 * elements recursively; the first error stops the walk, travels up as nullptr and is logged once
 * with its byte offset. For writing, PlistBuilder walks the objects and appends elements under a
 * prepared plist node, logging and leaving out what it cannot express. Both walks count depth from
 * 0 and share the limit PlistReader::kMaxDepth.
 */
#include "engine/io/Plist.h"

#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/io/Base64.h"

namespace engine {

namespace {

// No line-end folding: a "\r" written by the writer must come back. A value
// made only of blanks is kept when it is the element's only content.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

struct ParseError {
    std::string what;
    std::ptrdiff_t offset;
};

// The element's text: its text and CDATA children joined.
std::string textOf(const pugi::xml_node& node) {
    std::string text;
    // A value may be split over several nodes, as when a CDATA section stands between plain text:
    // the pieces "a", "&" and "b" join to "a&b".
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

// `node` or the first element after it among its siblings.
pugi::xml_node elementFrom(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    // An empty handle, which tests false, when no element is left; the loops in dict and array end
    // on it.
    return node;
}

// Builds the object tree for one document by mutual recursion: value picks the kind by element
// name, dict and array call value for their children one level deeper. m_error holds the failure
// once value has returned nullptr, and means nothing after a success.
class Converter {
public:
    // nullptr with `m_error` set when the element is not a plist value.
    Ref* value(const pugi::xml_node& node, int depth) {
        // The root is at depth 0, so 257 nested levels pass and a value at depth 257 fails.
        if (depth > PlistReader::kMaxDepth) return fail(node, "nested too deeply");
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) return dict(node, depth);
        if (std::strcmp(name, "array") == 0) return array(node, depth);
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) return String::create(textOf(node));
        if (std::strcmp(name, "integer") == 0) return Number::createInt(parseInt64(textOf(node)));
        if (std::strcmp(name, "real") == 0) return Number::createDouble(parseDouble(textOf(node)));
        if (std::strcmp(name, "true") == 0) return Number::createBool(true);
        if (std::strcmp(name, "false") == 0) return Number::createBool(false);
        if (std::strcmp(name, "data") == 0) {
            // Data is often wrapped and indented over several lines, so blanks in it are skipped.
            const std::optional<std::string> bytes = decodeBase64(textOf(node), " \t\r\n");
            if (!bytes) return fail(node, "data is not Base64");
            return ByteBuffer::create(bytes->data(), bytes->size());
        }
        return fail(node, std::string("unknown element <") + name + ">");
    }

    const ParseError& error() const { return m_error; }

private:
    Ref* fail(const pugi::xml_node& node, const std::string& what) {
        m_error = {what, node.offset_debug()};
        return nullptr;
    }

    // Keys and values alternate.
    Ref* dict(const pugi::xml_node& node, int depth) {
        Dictionary* result = Dictionary::create();
        pugi::xml_node key = elementFrom(node.first_child());
        while (key) {
            if (std::strcmp(key.name(), "key") != 0) return fail(key, "dict value without a key");
            const pugi::xml_node valueNode = elementFrom(key.next_sibling());
            // Without the second test, two keys in a row would be reported as an unknown element
            // instead of a key lacking its value.
            if (!valueNode || std::strcmp(valueNode.name(), "key") == 0) return fail(key, "dict key without a value");
            Ref* v = value(valueNode, depth + 1);
            // The nested call has already recorded the error with the innermost offset; calling
            // fail here would overwrite it.
            if (!v) return nullptr;
            result->setObject(v, textOf(key));
            key = elementFrom(valueNode.next_sibling());
        }
        return result;
    }

    Ref* array(const pugi::xml_node& node, int depth) {
        Array* result = Array::create();
        for (pugi::xml_node child = elementFrom(node.first_child()); child; child = elementFrom(child.next_sibling())) {
            Ref* v = value(child, depth + 1);
            if (!v) return nullptr;
            result->addObject(v);
        }
        return result;
    }

    ParseError m_error{"", -1};
};

void logBroken(const std::string& source, const std::string& what, std::ptrdiff_t offset) {
    log("Plist %s is broken: %s (at byte %td)", source.c_str(), what.c_str(), offset);
}

template <class T>
T* parseRootAs(const std::string& xml, const std::string& source, const char* expected) {
    // parseValue has logged its own failure, so a null root adds no second line.
    Ref* root = PlistReader::parseValue(xml, source);
    if (!root) return nullptr;
    if (T* typed = dynamic_cast<T*>(root)) return typed;
    logBroken(source, std::string("the root is not ") + expected, 0);
    return nullptr;
}

class PlistBuilder {
public:
    void value(pugi::xml_node parent, const Ref* object, int depth) {
        if (depth > PlistReader::kMaxDepth) {
            log("PlistWriter: nesting deeper than %d left out", PlistReader::kMaxDepth);
            return;
        }
        if (auto* d = dynamic_cast<const Dictionary*>(object)) {
            pugi::xml_node node = parent.append_child("dict");
            for (const auto& kv : *d) {
                // pugixml takes the key as a C string, so "a", NUL, "b" would be cut to "a"; the
                // whole entry is skipped, value included.
                if (kv.first.find('\0') != std::string::npos) {
                    log("PlistWriter: a key with a NUL byte left out");
                    continue;
                }
                node.append_child("key").text().set(kv.first.c_str());
                value(node, kv.second, depth + 1);
            }
        } else if (auto* a = dynamic_cast<const Array*>(object)) {
            pugi::xml_node node = parent.append_child("array");
            for (const Ref* item : *a) value(node, item, depth + 1);
        } else if (auto* s = dynamic_cast<const String*>(object)) {
            const std::string& text = s->getString();
            if (text.find('\0') == std::string::npos) {
                parent.append_child("string").text().set(text.c_str());
            } else {
                // Read back, this gives a ByteBuffer with the same bytes, not a String: "a", NUL,
                // "b" is written as YQBi.
                parent.append_child("data").text().set(encodeBase64(text.data(), text.size()).c_str());
            }
        } else if (auto* n = dynamic_cast<const Number*>(object)) {
            switch (n->kind()) {
                case Number::Kind::Boolean:
                    parent.append_child(n->boolValue() ? "true" : "false");
                    break;
                case Number::Kind::Integer:
                    parent.append_child("integer").text().set(std::to_string(n->int64Value()).c_str());
                    break;
                case Number::Kind::Real:
                    // Seventeen significant digits are enough to restore the same double: 0.1 is
                    // written as 0.10000000000000001.
                    parent.append_child("real").text().set(formatString("%.17g", n->doubleValue()).c_str());
                    break;
            }
        } else if (auto* b = dynamic_cast<const ByteBuffer*>(object)) {
            parent.append_child("data").text().set(encodeBase64(b->bytes(), b->length()).c_str());
        } else {
            log("PlistWriter: a value of another class left out");
        }
    }
};

}  // namespace

Ref* PlistReader::parseValue(const std::string& xml, const std::string& source) {
    pugi::xml_document doc;
    // The encoding is fixed to UTF-8 rather than guessed from the first bytes. load_buffer works
    // on a copy, so xml stays untouched.
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
        logBroken(source, parsed.description(), parsed.offset);
        return nullptr;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        logBroken(source, "no root element", 0);
        return nullptr;
    }
    // The wrapper is optional: a bare dict or array as the document element is accepted too.
    if (std::strcmp(root.name(), "plist") == 0) {
        root = elementFrom(root.first_child());
        if (!root) {
            logBroken(source, "empty <plist>", 0);
            return nullptr;
        }
    }
    // Must run while doc lives, since the nodes point into it; the strings handed to the objects
    // are built afresh by textOf.
    Converter converter;
    Ref* value = converter.value(root, 0);
    if (!value) logBroken(source, converter.error().what, converter.error().offset);
    return value;
}

Dictionary* PlistReader::parse(const std::string& xml, const std::string& source) {
    return parseRootAs<Dictionary>(xml, source, "a dict");
}

Array* PlistReader::parseArray(const std::string& xml, const std::string& source) {
    return parseRootAs<Array>(xml, source, "an array");
}

std::string PlistWriter::write(const Ref* root) {
    pugi::xml_document doc;
    // Nodes are saved in the order they are appended, so the declaration and doctype come before
    // the plist element.
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    PlistBuilder().value(plist, root, 0);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace engine
