#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Scenes/Items/FateMessages.h"
#include "scenes/Items/ItemsFixture.h"

// Fate stones of the shipped item table: 13kk00ll, kind kk, level ll.
namespace fate {
constexpr std::uint32_t kGold1 = 13010001;    // 金之命格 level 1: SP 30, UpExp 100, sells for 200, level 1 to wear
constexpr std::uint32_t kGold2 = 13010002;    // level 2: SP 60, UpExp 200, sells for 400, level 6 to wear
constexpr std::uint32_t kGold3 = 13010003;    // level 3: UpExp 300, level 11 to wear
constexpr std::uint32_t kGold4 = 13010004;    // level 4: level 16 to wear
constexpr std::uint32_t kGoldTop = 13010010;  // level 10: UpExp 0
constexpr std::uint32_t kWood1 = 13020001;    // 木之命格 level 1: Att 30, sells for 400
constexpr std::uint32_t kWater1 = 13030001;   // 水之命格 level 1: Def 30
constexpr std::uint32_t kEarth1 = 13050001;   // 土之命格 level 1: HP 60
}  // namespace fate

// The town's player (5000 silver, 30 martial soul, 150 gold, a level-12
// main character of the hero series) with fate stones where a test puts them.
class FateTest : public ItemsTest {
protected:
    static SItemInfoToClient stone(std::uint32_t type, std::uint16_t position, std::uint32_t exp = 0) {
        SItemInfoToClient i = item(type, position);
        i.value = exp;
        return i;
    }
    // `count` level-1 stones at 196 on.
    static std::vector<SItemInfoToClient> bagOf(int count, std::uint32_t type = fate::kGold1) {
        std::vector<SItemInfoToClient> out;
        for (int i = 0; i < count; ++i) out.push_back(stone(type, static_cast<std::uint16_t>(196 + i)));
        return out;
    }
    static void setHunter(std::uint16_t hunter) {
        changeAvatar([hunter](SAvatarInfoToClient& a) { a.fateHunter = hunter; });
    }
    static void setSilver(std::uint32_t silver) {
        changeAvatar([silver](SAvatarInfoToClient& a) { a.silver = silver; });
    }
    static void setSoul(std::uint32_t soul) {
        changeAvatar([soul](SAvatarInfoToClient& a) { a.heroSoul = soul; });
    }

    // The fate-stone requests and the bag's sale sent since the last look.
    std::vector<Bytes> fateRequests(std::size_t expected = 0) {
        std::vector<Bytes> out;
        for (const Bytes& body : newBodies(expected))
            if (body.size() >= 2 && body[0] == fatemsg::kDiamondCategory) out.push_back(body);
        return out;
    }
    // A category-35 answer with its result byte (and more bytes), cut short by `cut`.
    void answer35(std::uint8_t id, const std::vector<std::uint8_t>& payload, std::size_t cut = 0) {
        Body body = game(fatemsg::kDiamondCategory, id);
        for (std::uint8_t b : payload) body.u8(b);
        Bytes bytes = body.bytes();
        bytes.resize(bytes.size() - cut);
        serverSends(*m_game, bytes);
    }
    // (21,85) of a field type, cut short by `cut`.
    void avatarPush(std::uint8_t type, std::uint32_t value, std::size_t cut = 0) {
        Bytes bytes = game(21, 85).u8(type).u32(value).bytes();
        bytes.resize(bytes.size() - cut);
        serverSends(*m_game, bytes);
    }
    static Bytes request(std::uint8_t id, const std::vector<std::uint8_t>& payload) {
        Body body = game(fatemsg::kDiamondCategory, id);
        for (std::uint8_t b : payload) body.u8(b);
        return body.bytes();
    }
};
