#pragma once

// What the refining screens show of a formula's products: each product is an
// item type; a pet card stands for the pet it hatches.

#include <cstdint>
#include <string>
#include <vector>

#include "Data/ConfigRecordsItems.h"
#include "engine/core/Node.h"

class IconBase;

namespace refining {

constexpr std::uint32_t kPetCardSubtype = 101;
// Product holders each screen has of each list; later products are not shown.
constexpr std::size_t kShownProducts = 3;
// Formula ids: normal ones, one a refining-house level, and the special ones of formula pages.
constexpr std::uint32_t kFirstNormalFormula = 1000000;
constexpr std::uint32_t kFirstSpecialFormula = 2000000;
constexpr std::uint32_t kFormulaRange = 999999;
inline bool isNormalFormula(std::uint32_t id) {
    return id >= kFirstNormalFormula && id - kFirstNormalFormula <= kFormulaRange;
}
inline bool isSpecialFormula(std::uint32_t id) {
    return id >= kFirstSpecialFormula && id - kFirstSpecialFormula <= kFormulaRange;
}

// The icon of a product, not owned: a pet icon of the card's pet, else an
// item icon; nullptr for an item the table lacks.
IconBase* productIcon(std::uint32_t itemType);
// The product's name: the card's pet's, else the item's.
std::string productName(std::uint32_t itemType);
// Empties the holders, then puts the first products' icons into them, in
// order; the icons placed.
std::vector<IconBase*> showProducts(const std::vector<std::uint32_t>& products, engine::Node* const (&holders)[3]);

}  // namespace refining
