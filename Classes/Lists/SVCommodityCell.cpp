/*
 * Builds a shop button in init: the frames first, then the icon, name and price as children above
 * them. A missing normal frame, or a name or price label that cannot be made, ends the build with
 * false, while a missing icon or an unknown currency only leaves that piece out. The number on the
 * price label comes from shownPrice, so a shop that calls it for the charge gets the same figure
 * the player sees.
 */
#include "Lists/SVCommodityCell.h"

#include <cstdint>
#include <string>

#include "Data/GlobalData.h"
#include "Data/RuleArithmetic.h"
#include "Lists/SVScrollSupport.h"
#include "engine/core/Node.h"

using namespace engine;
using coreframework::CFLabelStroke;

namespace {

constexpr int kContentZOrder = 10;
const Color3B kGreen(0, 255, 0);
const Color3B kFullPriceColour(95, 204, 198);
// The price and the full price behind it squeeze to end by this x.
constexpr float kPriceRight = 90;

struct PriceTexts {
    bool known = false;
    std::string shown;
    std::string full;  // empty: no full price
};

// Doubles as the test for a known currency: on null, shownPrice answers 0 and priceTexts leaves
// known false. Each pattern must hold exactly one %u, because a single 32-bit unsigned price is
// passed to it. A new currency needs a case here, and unless fullPrice is changed too it reads
// "Coin_cost".
const char* pricePattern(BUY_COMMODITY_COST_TYPE costType) {
    switch (costType) {
        case BUY_COMMODITY_COST_COIN:
            return "%u银两";
        case BUY_COMMODITY_COST_GOLD:
            return "%u仙石";
        case BUY_COMMODITY_COST_PRESTIGE:
            return "%u声望值";
    }
    return nullptr;
}

// The price column of the kind; prestige is the glamour shop's row price,
// which its goods carry in "Coin_cost".
std::uint32_t fullPrice(const GLOBAL_ITEM_INFO& item, BUY_COMMODITY_COST_TYPE costType) {
    return costType == BUY_COMMODITY_COST_GOLD ? item.Gold_cost : item.Coin_cost;
}

PriceTexts priceTexts(const GLOBAL_ITEM_INFO& item, BUY_COMMODITY_COST_TYPE costType, float discount) {
    PriceTexts texts;
    const char* pattern = pricePattern(costType);
    if (!pattern) return texts;
    texts.known = true;
    texts.shown = engine::formatString(pattern, SVCommodityCell::shownPrice(item, costType, discount));
    // Prestige is never discounted, so its full text stays empty and init adds no struck-through
    // price for it.
    if (costType != BUY_COMMODITY_COST_PRESTIGE) texts.full = engine::formatString(pattern, fullPrice(item, costType));
    return texts;
}

}  // namespace

std::uint32_t SVCommodityCell::shownPrice(const GLOBAL_ITEM_INFO& item, BUY_COMMODITY_COST_TYPE costType,
                                          float discount) {
    if (!pricePattern(costType)) return 0;
    const std::uint32_t full = fullPrice(item, costType);
    // An undiscounted price skips the float step, which would round large values: 16777217 has no
    // exact single-precision form. With a discount of 0.8 a price of 99 becomes 79.2 and is shown
    // as 79.
    if (costType == BUY_COMMODITY_COST_PRESTIGE || discount == 1.0f) return full;
    // Single precision, the fraction dropped, as the server prices it.
    return rulemath::clampU32(rulemath::toInt64(static_cast<float>(full) * discount));
}

SVCommodityCell* SVCommodityCell::create(const GLOBAL_ITEM_INFO& item, Ref* target, SEL_MenuHandler selector,
                                         BUY_COMMODITY_COST_TYPE costType, float discount) {
    return createAutoreleased<SVCommodityCell>(item, target, selector, costType, discount);
}

bool SVCommodityCell::init(const GLOBAL_ITEM_INFO& item, Ref* target, SEL_MenuHandler selector,
                           BUY_COMMODITY_COST_TYPE costType, float discount) {
    Sprite* normal = svscroll::frameSprite(kNormalFrame);
    // The press frame serves as both the selected and the disabled image; a separate sprite is
    // made for each.
    if (!normal || !initWithNormalSprite(normal, svscroll::frameSprite(kPressFrame), svscroll::frameSprite(kPressFrame),
                                         target, selector))
        return false;

    const std::string iconFile = recordText(item.Icon_for);
    // An item without an icon file gets no picture, and the cell is still built.
    m_spIcon = iconFile.empty() ? nullptr : Sprite::create(iconFile);
    if (m_spIcon) {
        m_spIcon->setAnchorPoint(Point(0, 0));
        m_spIcon->setPosition(3, 4);
        addChild(m_spIcon, kContentZOrder);
    }

    m_lblName =
        svscroll::createLabel(recordText(item.Name), Size(90, 20), TextAlignment::Left, VerticalTextAlignment::Top, 15,
                              GlobalData::getQualityColor(static_cast<std::uint16_t>(item.Qual)));
    if (!m_lblName) return false;
    m_lblName->setAutoSize(true);
    m_lblName->setAnchorPoint(Point(0, 0.5f));
    m_lblName->setPosition(50, 35);
    addChild(m_lblName, kContentZOrder);

    const PriceTexts texts = priceTexts(item, costType, discount);
    // For an unknown currency m_lblPrice stays null and init still succeeds.
    if (texts.known) {
        m_lblPrice = svscroll::createLabel(texts.shown, Size(0, 0), TextAlignment::Left, VerticalTextAlignment::Bottom,
                                           15, kGreen);
        if (!m_lblPrice) return false;
        m_lblPrice->setAnchorPoint(Point(0, 0));
        m_lblPrice->setPosition(50, 3);
        addChild(m_lblPrice, kContentZOrder);

        if (discount != 1.0f && !texts.full.empty()) {
            const float priceWidth = m_lblPrice->getContentSize().width;
            CFLabelStroke* full = svscroll::createLabel(texts.full, Size(0, 0), TextAlignment::Left,
                                                        VerticalTextAlignment::Bottom, 12, kFullPriceColour);
            if (full) {
                full->setAnchorPoint(Point(0, 0));
                // The full price is a child of the price label, so x counts from that label's left
                // edge: a price 40 wide puts the full price at 40, directly after it.
                full->setPosition(priceWidth, 1);
                m_lblPrice->addChild(full);
                const Size fullSize = full->getContentSize();
                LayerColor* strike = LayerColor::create(Color4B(0, 0, 0, 200), fullSize.width, 2);
                // The bar is a child of the full price and takes its measured width, so it has to
                // be made after that label has its text.
                strike->setPosition(0, fullSize.height / 2);
                full->addChild(strike);
            }
            if (m_lblPrice->getPositionX() + priceWidth > kPriceRight)
                m_lblPrice->setScaleX(kPriceRight / (m_lblPrice->getPositionX() + priceWidth));
        }
    }

    setContentSize(svscroll::largestImageSize(this));
    return true;
}
