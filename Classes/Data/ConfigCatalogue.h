#pragma once

#include <cstddef>

// The configuration tables the data store loads at start-up, in load order.
enum ConfigTableIndex : int {
    CONFIG_BUILDINGTYPE,
    CONFIG_FORMATSTRING,
    CONFIG_NPC,
    CONFIG_ITEMTYPE,
    CONFIG_TECH,
    CONFIG_STRENGTHENACTIVE,
    CONFIG_STRENTHENING,
    CONFIG_ATTRIBUTE,
    CONFIG_BUFF,
    CONFIG_DROPITEM,
    CONFIG_SERIESCONFICIENT,
    CONFIG_SKILL,
    CONFIG_LVUPEXP,
    CONFIG_SYSTEMOPEN,
    CONFIG_MAP,
    CONFIG_AREA,
    CONFIG_PVE,
    CONFIG_ROTARY,
    CONFIG_AREAMODEL,
    CONFIG_SHOP,
    CONFIG_MALL,
    CONFIG_CHARMALL,
    CONFIG_BOX,
    CONFIG_MISSION,
    CONFIG_FORMULA,
    CONFIG_TIMES,
    CONFIG_VIP,
    CONFIG_MANUAL,
    CONFIG_OPERATION,
    CONFIG_WORLDBOSS,
    CONFIG_SIGNAWARD,
    CONFIG_ONLINEAWARD,
    CONFIG_ARENA,
    CONFIG_NINTYONE,
    CONFIG_UIDETAIL,
    CONFIG_ANNOUNCEMENT,
    CONFIG_RANDOMNAME,
    CONFIG_DRAGONBALL,
    CONFIG_RESOURCESWAR,
    CONFIG_MOVIE,
    CONFIG_SENSITIVEWORDS,
    CONFIG_PRASPIRIT,
    CONFIG_HUNTFATE,
    CONFIG_ANDROIDPREPAID,
    CONFIG_BLACKS,
    CONFIG_SECRETARY,
    CONFIG_TABLE_COUNT
};

struct ConfigTableEntry {
    const char* file;       // relative to the resource root
    const char* keyColumn;  // nullptr: the table stays in file order
    const char* getter;     // the data store's getter, for messages
};

extern const ConfigTableEntry kConfigCatalogue[CONFIG_TABLE_COUNT];
