#pragma once

#include <vector>

#include "Data/ConfigCatalogue.h"

// What the shipped tables must look like: every column with the form of its
// cells and, where a cell names a row of another table, that table.
namespace configschema {

enum class Form {
    Int,           // decimal integer, optional "-"
    Float,         // decimal number
    Text,          // any text
    Flag,          // "0" or "1"
    IntList,       // "$" list of integers
    FloatList,     // "$" list of numbers
    TextList,      // "$" list of texts
    Cost,          // an integer or "-" and a number (skill costs)
    KindValue,     // "kind$value" (attribute changes), "0$0" for none
    IntFloat,      // "integer$number"
    Point,         // "x,y"
    Corners,       // "x1,y1,x2,y2"
    DashPoint,     // "x-y"
    DashPointList,  // "$" list of "x-y"
    RangeList,     // "$" list of "a-b"
    GameTime,      // six integers joined by ":"
    Effect,        // "0" or an effect file name
};

// Where a cell's numbers point. None, a table (its key), or a code set.
enum class Ref {
    None,
    Table,
    JumpCode,          // a screen code of the mission book or an area id
    DragonJumpCode,    // a screen code of the dragon-ball screen
    SecretaryJumpCode  // a screen code of the secretary panel
};

struct Column {
    const char* name;
    Form form;
    Ref ref = Ref::None;
    ConfigTableIndex table = CONFIG_TABLE_COUNT;  // for Ref::Table
    bool zeroIsNone = false;                       // 0 names no row
};

struct Table {
    ConfigTableIndex index;
    std::vector<Column> columns;  // exactly the header, in order
};

const std::vector<Table>& tables();

// Screen codes the missions, forced guides and tutorial jump to.
const std::vector<unsigned>& missionJumpCodes();
const std::vector<unsigned>& dragonBallJumpCodes();
const std::vector<unsigned>& secretaryJumpCodes();

}  // namespace configschema
