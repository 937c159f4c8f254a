// Texts, colours and small presentation helpers; the billboard queue; the
// sensitive-word check.

#include <algorithm>

#include "Data/GlobalData.h"
#include "Data/TextFill.h"
#include "engine/base/Log.h"
#include "engine/ui/Animation.h"
#include "engine/ui/AnimationPacker.h"
#include "engine/ui/Sprite.h"

namespace {

const engine::Color3B kYellow{221, 214, 37};
const engine::Color3B kCyan{95, 204, 198};
const engine::Color3B kRed{199, 61, 51};
const engine::Color3B kPurple{125, 58, 223};
const engine::Color3B kBlue{99, 120, 175};

}  // namespace

std::string GlobalData::getUserIcon(std::uint16_t roleKind) {
    switch (roleKind) {
        case 2:
            return "NPCIcon/male_qianjun_icon.png";
        case 3:
            return "NPCIcon/male_xiandao_icon.png";
        case 4:
            return "NPCIcon/female_jianxia_icon.png";
        case 5:
            return "NPCIcon/female_qianjun_icon.png";
        case 6:
            return "NPCIcon/female_xiandao_icon.png";
        // Kind 1 has no case of its own, so it shares this icon with 0 and every number above 6.
        default:
            return "NPCIcon/male_jianxia_icon.png";
    }
}

std::string GlobalData::getMailTitle(std::uint8_t type) {
    // Some titles end in an ideographic space.
    static const char* const kTitles[] = {
        "系统邮件",         "平台邮件",         "竞技场邮件　",   "炼妖邮件",   "世界BOSS邮件",
        "世界BOSS击杀邮件", "交易行售卖邮件　", "龙珠拾遗邮件　", "资源战邮件", "充值到账邮件　",
        "新人王邮件　",     "跃龙门邮件　",     "好友祝福　",
    };
    // Types count from 0 and index the 13 titles directly: 12 is the last one, and 13 or more
    // gives an empty title.
    return type < std::size(kTitles) ? kTitles[type] : "";
}

std::string GlobalData::getSeriesName(GLOBAL_NPC_SERIES series) {
    static const char* const kNames[] = {"龙　", "仙　", "妖　", "魔　",   "灵　",
                                         "兽　", "羽　", "海　", "机关　", "主角"};
    // Series count from 1, so 1 gives the first name and 10 the last. A series of 0 becomes -1,
    // which is why the index is signed and tested against 0.
    const int index = static_cast<int>(series) - 1;
    return index >= 0 && index < static_cast<int>(std::size(kNames)) ? kNames[index] : "";
}

GLOBAL_ABILITY_STYLE GlobalData::getAbilityExStyle(std::uint16_t value) {
    GLOBAL_ABILITY_STYLE style;
    const char* text;
    // The limits are tested from the highest down and each belongs to the better grade: 1200 is
    // already the top one, 1199 the second, 400 the third and 399 the lowest.
    if (value >= 1200) {
        text = "奇佳";
        style.color = kYellow;
    } else if (value >= 700) {
        text = "优秀";
        style.color = kRed;
    } else if (value >= 400) {
        text = "良好";
        style.color = kBlue;
    } else {
        text = "一般";
        style.color = kCyan;
    }
    setRecordText(style.text, text);
    return style;
}

engine::Color3B GlobalData::getQualityColor(std::uint16_t quality) {
    switch (quality) {
        case 1:
            return kCyan;
        case 2:
            return kPurple;
        case 3:
            return kRed;
        case 4:
            return kYellow;
        // Quality 0 and anything above 4 are shown in white.
        default:
            return engine::colors::white;
    }
}

engine::Color3B GlobalData::getChatColor(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat) {
    switch (chat.channel) {
        case CHAT_CHANNEL_WORLD:
            return kYellow;
        case CHAT_CHANNEL_PRIVATE:
            return kCyan;
        case CHAT_CHANNEL_SYSTEM:
        case CHAT_CHANNEL_ANNOUNCEMENT:
            return kRed;
        default:
            return engine::colors::white;
    }
}

engine::String* GlobalData::getChatString(const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_CHAT& chat) {
    const char* channel;
    std::string speaker;
    switch (chat.channel) {
        case CHAT_CHANNEL_WORLD:
            channel = "世界";
            speaker = recordText(chat.senderName) + " 说";
            break;
        case CHAT_CHANNEL_PRIVATE:
            channel = "私聊";
            speaker = recordText(chat.senderName) + " 说";
            break;
        case CHAT_CHANNEL_SYSTEM:
            channel = "系统";
            break;
        case CHAT_CHANNEL_ANNOUNCEMENT:
            channel = "公告";
            break;
        default:
            // An unknown channel has no text at all, so callers must be ready for null.
            return nullptr;
    }
    // World chat of "hi" by A reads 【世界】A 说：hi. System lines and announcements leave the speaker
    // empty, so the colon follows the bracket directly: 【系统】：hi.
    return engine::String::create(std::string("【") + channel + "】" + speaker + "：" + recordText(chat.text));
}

std::string GlobalData::getItemName(const GLOBAL_ITEM_DETAIL_INFO& item) {
    const std::string name = recordText(item.Name);
    // Relies on the order of the item type enum: everything up to the talisman counts as
    // equipment. Only those show a strengthen level, and only above 0, so level 5 adds "+5".
    const bool equipment = item.Subtype <= ITEM_TYPE_TALISMAN;
    if (equipment && item.strengthenLevel > 0) return name + "+" + std::to_string(item.strengthenLevel);
    return name;
}

const char* GlobalData::getNatureName(std::uint32_t kind) {
    switch (kind) {
        case NATURE_TYPE_ATTACK:
            return "攻击";
        case NATURE_TYPE_SP:
            return "SP";
        case NATURE_TYPE_DEFENCE:
            return "防御";
        case NATURE_TYPE_SPEED:
            return "速度";
        case NATURE_TYPE_HP:
            return "HP";
        default:
            // Null for an unknown kind, unlike getItemPropertyString, which gives an empty string.
            return nullptr;
    }
}

std::string GlobalData::getItemPropertyString(GLOBAL_NATURE_TYPE kind, std::uint32_t value) {
    const char* label;
    switch (kind) {
        case NATURE_TYPE_ATTACK:
            label = "攻击+";
            break;
        case NATURE_TYPE_SP:
            label = "SP+";
            break;
        case NATURE_TYPE_DEFENCE:
            label = "防御+";
            break;
        case NATURE_TYPE_SPEED:
            label = "速度+";
            break;
        case NATURE_TYPE_HP:
            label = "HP+";
            break;
        default:
            return std::string();
    }
    return label + std::to_string(value);
}

std::string GlobalData::getValueChangeDisplay(std::uint32_t value) {
    // Exactly 1000000 is still written out in full. Above it the value is cut, not rounded, to
    // units of ten thousand: 1239999 becomes 123万.
    if (value <= 1000000) return std::to_string(value);
    return std::to_string(value / 10000) + "万";
}

// ---------------------------------------------------------------- billboard

void GlobalData::addBillboardString(const std::string& text, int index) {
    if (index < -1) {
        ENGINE_ASSERT_BOX();
        return;
    }
    engine::String* entry = engine::String::create(text);
    const std::size_t count = m_billboardStrings->count();
    // Both -1 and an index at or past the end append. With two entries waiting, index 1 inserts
    // between them while 2 or 50 goes last.
    if (index == -1 || static_cast<std::size_t>(index) >= count) {
        m_billboardStrings->addObject(entry);
    } else {
        m_billboardStrings->insertObject(entry, static_cast<std::size_t>(index));
    }
}

void GlobalData::removeBillboardString(int index) {
    if (index < -1) {
        ENGINE_ASSERT_BOX();
        return;
    }
    // Here -1 means the front, while in addBillboardString it means the back, so using -1 for both
    // gives first in, first out.
    const std::size_t at = index == -1 ? 0 : static_cast<std::size_t>(index);
    // An index past the end, or an empty queue, is ignored.
    if (at < m_billboardStrings->count()) m_billboardStrings->removeObjectAtIndex(at);
}

std::string GlobalData::getBillboardStringByType(
    const MSG_CLIENT2GAME_CHAT_GAME_NOTIFY_CLIENT_BROAD_CAST& broadcast) const {
    const ConfigRow* row = findConfigRow(CONFIG_ANNOUNCEMENT, broadcast.announcementType);
    if (!row) return std::string();
    const std::string_view content = row->text("AnnouncementContent");
    const std::string_view bookWith = row->text("Bookwith");

    std::string object;
    // The Bookwith column says which kind of record objectId refers to. With any other text the
    // object stays empty and the id is not looked up.
    if (bookWith == "itemtype") {
        object = recordText(getItemInfo(broadcast.objectId).Name);
    } else if (bookWith == "npc") {
        object = recordText(getNPCInfo(broadcast.objectId).name);
    } else if (bookWith == "skill") {
        object = recordText(getSkillInfo(broadcast.objectId).Name);
    }

    // The table text is only ever filled, never used as a format.
    const std::string player = recordText(broadcast.playerName);
    // The number is shown as signed, so 4294967295 prints as -1.
    const std::string number = std::to_string(static_cast<std::int32_t>(broadcast.number));
    // The count found in the table text decides how many texts are passed, in a fixed order:
    // player, object, number. A text with two marks therefore cannot show the number without the
    // object, and one with more than three gives an empty string.
    switch (textfill::countPercent(content)) {
        case 0:
            return std::string(content);
        case 1:
            return textfill::fillTexts(content, {player});
        case 2:
            return textfill::fillTexts(content, {player, object});
        case 3:
            return textfill::fillTexts(content, {player, object, number});
        default:
            return std::string();
    }
}

// ---------------------------------------------------------- sensitive words

bool GlobalData::checkSensitive(std::string_view text) const {
    for (const ConfigRow* row : *getSensitive()) {
        const std::string_view word = row->text("Words");
        // An empty word would match every text, so it is skipped. A word longer than the text
        // cannot match either, as each of its bytes needs one from the text.
        if (word.empty() || word.size() > text.size()) continue;
        // Written as a sum because the sizes are unsigned and a difference could wrap around.
        for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
            // The word's bytes against the text's, spaces of the text skipped.
            std::size_t at = start;
            // For the word "ab" in the text "xa b", start 1 matches a, steps over the space and
            // matches b, so the text is caught.
            std::size_t matched = 0;
            while (matched < word.size()) {
                while (at < text.size() && text[at] == ' ') ++at;
                // Bytes are compared exactly, so upper and lower case differ. The text's spaces
                // are already passed over here, which means a listed word that contains a space
                // cannot match.
                if (at == text.size() || text[at] != word[matched]) break;
                ++at;
                ++matched;
            }
            if (matched == word.size()) return true;
        }
    }
    return false;
}

// -------------------------------------------------------------------- misc

engine::Rect GlobalData::getRectFromString(const engine::String* text) {
    if (!text) return engine::Rect();
    const std::vector<std::string> parts = engine::splitString(text->getString(), ',');
    auto part = [&](std::size_t i) {
        // Missing parts count as 0, so "10,20,30" gives a rectangle at 10,20 with width 30 and
        // height 0.
        return i < parts.size() ? static_cast<float>(engine::parseInt32(parts[i])) : 0.f;
    };
    return engine::Rect(part(0), part(1), part(2), part(3));
}

engine::Sprite* GlobalData::getAnimationFirstFrame(const std::string& path, const engine::Rect& rect,
                                                   const std::string& animation) {
    const std::size_t dot = path.rfind('.');
    // A path without a dot has an empty ending and gives null below. The comparison is exact, so
    // "PNG" is not taken for "png".
    const std::string ending = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    // A plain picture is its own first frame; the rectangle and animation name play no part.
    if (ending == "png") return engine::Sprite::create(path);
    if (ending != "xml") return nullptr;

    engine::AnimationPacker* packer = engine::AnimationPacker::getInstance();
    engine::Sprite* sprite = nullptr;
    if (packer->loadAnimations(path)) {
        engine::Animation* frames = packer->getAnimationByName(path, animation);
        if (frames && !frames->getFrames().empty()) {
            // The sprite is made while the animations are still loaded, because they are freed
            // right after it.
            sprite = engine::Sprite::createWithSpriteFrame(frames->getFrames().front()->getSpriteFrame());
        }
        packer->freeAnimations(path);
    }
    // A default rectangle means that no placing is wanted, so the sprite keeps its anchor.
    if (!sprite || rect == engine::Rect()) return sprite;

    // The rectangle's centre, its y from the top of the frame, on the anchor.
    const engine::Size size = sprite->getContentSize();
    // Guards the divisions below against a frame without an area.
    if (size.width <= 0.f || size.height <= 0.f) return sprite;
    // For a frame of 200 by 100 and a rectangle at 50,20 sized 40 by 20, the centre is 70,30. The
    // anchor becomes 0.35 across and 1 - 0.3 = 0.7 up, since anchors count y from the bottom.
    sprite->setAnchorPoint(engine::Point((rect.origin.x + rect.size.width / 2) / size.width,
                                         1 - (rect.origin.y + rect.size.height / 2) / size.height));
    return sprite;
}

bool GlobalData::forceWorldMap() const {
    // One matching mission of kind 1 is enough, and an empty list gives false. The border id
    // depends on the state: 100002 counts in state 0 but not in state 1, 100001 counts in both,
    // and 100003 in neither.
    return std::any_of(m_missionList.begin(), m_missionList.end(), [](const SMissionInfo& m) {
        return m.kind == 1 && ((m.state == 1 && m.missionId < 100002) || (m.state == 0 && m.missionId <= 100002));
    });
}
