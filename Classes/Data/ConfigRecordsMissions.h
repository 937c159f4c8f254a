#pragma once

// Records of the mission, tutorial, feature, cutscene and text tables.

#include <cstdint>
#include <vector>

#include "Data/ConfigRecordsItems.h"
#include "engine/base/Geometry.h"

// "Config/mission.txt", key "MissionID" (main line 100000 to 199999).
struct GLOBAL_MISSION_INFO {
    std::uint32_t No = 0;
    std::uint32_t MissionID = 0;
    char MissionName[256] = {};
    std::vector<std::uint32_t> NextMission;
    std::int32_t WannaDo = 100;
    std::uint32_t ForWanna = 0;
    std::uint32_t WannaNumber = 0;
    // "Rewardtype" with "ForReward"; an amount below 0 in the table is per
    // main-city level, as read.
    std::vector<GLOBAL_ITEM_REWARD> Rewards;
    char Overview[2048] = {};
    std::vector<std::uint32_t> ActManual;  // tutorial steps
    std::uint32_t JumpTo = 0;             // a JUMP_TO_TYPE code
    std::vector<std::uint32_t> DoneMovie;  // cutscene frames; "0" for none
    std::int32_t MovieTriBackground = 0;
    std::uint32_t BlackScreen = 0;  // a forced guide step
    std::uint32_t CompleteTo = 0xFFFFFFFFu;  // a JUMP_TO_TYPE code
};

// "Config/manual.txt", key "ID": a tutorial step.
struct GLOBAL_MANUAL_INFO {
    std::uint32_t ID = 0;
    char Name[256] = {};
    std::uint32_t Type = 0;  // 1 a text alert
    char Stage[2048] = {};   // the screens that show it, "$" between names
    std::int32_t Button = 0;
    char Text[2048] = {};
    char Resource[256] = {};
    bool Save = false;
    std::int32_t FlashType = 0;  // 1 horizontal, 2 vertical wiggle
};

// "Config/Blacks.txt", key "BlackID": a forced guide step.
struct GLOBAL_FORCE_MANUAL_INFO {
    std::uint32_t No = 0;
    std::uint32_t BlackID = 0;
    std::uint32_t forUI = 0;  // a JUMP_TO_TYPE code
    char Effect[256] = {};
    engine::Rect TargetPos;  // screen rectangles, from corners in a 960 by 640 space
    engine::Rect Diapos;
    std::uint32_t DiaDirection = 0;
    char BlackDia[2048] = {};
    std::vector<std::uint32_t> EnterManual;
};

// "Config/systemopen.txt", key "OpenUI": the rule that opens a feature.
struct GLOBAL_SYSOPEN_INFO {
    std::uint32_t No = 0;
    std::int32_t OpenUI = 0;
    std::int32_t DecisionType = 1;  // 1 always open (also for a feature without a row)
    std::uint32_t OpenCondition = 0;
};

// "Config/uidetail.txt", key "ID": a feature introduction.
struct GLOBAL_SYSTEMINTRO_INFO {
    std::uint32_t No = 0;
    std::uint32_t ID = 0;
    char UiName[256] = {};
    char overview[2048] = {};  // the "$" lines joined with line breaks
};

// Masks of a cutscene frame.
enum GLOBAL_MOVIE_MASK_TYPE {
    MOVIE_MASK_NONE = 0,
    MOVIE_MASK_CLEAR = 1,
    MOVIE_MASK_BLACK = 2,
    MOVIE_MASK_WHITE = 3,
};

// "Config/movie.txt", key "MovieID": one frame of a cutscene.
struct GLOBAL_MOVIE_INFO {
    std::uint32_t No = 0;
    std::uint32_t MovieID = 0;
    char Background[256] = {};
    char InsertIcon[256] = {};
    engine::Point InsertPosition;
    char Narrator[2048] = {};  // the "$" lines joined with line breaks
    std::int32_t MaskType = 0;
    std::int32_t Scale = 0;
    std::int32_t LastSecond = 0;
};

// "Config/Secretary.txt" (file order): a quick entry of the secretary panel.
struct GLOBAL_SECRETARY_INFO {
    std::uint32_t No = 0;
    std::uint32_t JumpID = 0;  // JumpID / 1000 is its GLOBAL_SECRETARY_TYPE
    char JumpName[256] = {};
    std::uint32_t Jumpto = 0;  // a JUMP_TO_TYPE code
    std::uint32_t OpenUI = 0;  // the feature that must be open
};
