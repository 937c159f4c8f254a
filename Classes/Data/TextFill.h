#pragma once

// Filling texts that come from tables or the server. Such a text is never
// handed to printf as a format: its "%s" placeholders are replaced here, in
// order, by plain substitution, and every other byte (another '%' included)
// stays as it is.

#include <initializer_list>
#include <string>
#include <string_view>

namespace textfill {

// Each "%s" of `text`, from the left, replaced by the next of `values`; a
// "%s" beyond the values is left as it stands.
std::string fillTexts(std::string_view text, std::initializer_list<std::string_view> values);

// How many '%' bytes the text holds.
std::size_t countPercent(std::string_view text);

}  // namespace textfill
