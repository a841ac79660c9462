// Steps the pane tests share: walking the edit cursor to a cell and holding Shift keys around a key.
#pragma once
#include "hosts/scripted/scripted_host.h"
#include "input/input.h"

namespace pane_steps {

enum class Held { None, Left, Right, Both };

inline void shifts(scripted::ScriptedHost& h, Held held, bool down) {
    auto act = [&](scripted::Side side) { down ? h.shiftDown(side) : h.shiftUp(side); };
    if (held == Held::Left || held == Held::Both) act(scripted::Side::Left);
    if (held == Held::Right || held == Held::Both) act(scripted::Side::Right);
}

// Queues `key` with the Shift keys of `held` down around it, and runs.
inline void keyWith(scripted::ScriptedHost& h, Held held, KeyCode key) {
    shifts(h, held, true);
    h.key(key);
    shifts(h, held, false);
    h.run();
}

// The pane tests start on a page of 'x' in attribute 0x17.
constexpr Cell PageCell = 0x1778;

// How many cells of the edit area differ from PageCell.
inline int changedEditCells(const scripted::ScriptedHost& h) {
    int changed = 0;
    for (int r = 3; r <= 20; ++r) {
        for (int c = 43; c <= 76; ++c) changed += h.cell(c, r) != PageCell;
    }
    return changed;
}

// Home twice reaches (43, 3); from there the arrows walk to the cell.
inline void walkEditCursorTo(scripted::ScriptedHost& h, int column, int row) {
    h.key(KeyHome);
    h.key(KeyHome);
    for (int c = 43; c < column; ++c) h.key(KeyRight);
    for (int r = 3; r < row; ++r) h.key(KeyDown);
    h.run();
}

}  // namespace pane_steps
