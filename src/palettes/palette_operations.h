#pragma once
// The palette editor's operations on the palette itself, with no page or
// control: delete, shift, reset, put a colour and move the selection on.
//
// Slots 1 to 64 carry the palette; the operations keep it contiguous (slots
// 1 to k hold colours, slot k + 1 is empty) and never move the selection
// `numsquare` past slot 64. `numcolors` is the number of swatch slots shown.

#include <cstdint>

#include "palettes/palette_file.h"

namespace plorvane {

struct PaletteState {
    PaletteSlots palcolors{};
    int numcolors = 1;
    int numsquare = 1;
    friend bool operator==(const PaletteState&, const PaletteState&) = default;
};

// The values the editor stores for "White" and "Black": 0 marks an empty
// slot, so black is stored as the near-black 2, and white as 253, 255, 255.
constexpr std::int32_t kEditorWhite = 16777213;
constexpr std::int32_t kEditorBlack = 2;

// A count or a slot number as the dialog keeps it (a number that a
// hand-edited file can make fractional, negative or huge), made whole
// (halves to even) and kept in lo..hi.
int wholeSlotNumber(double value, int lo, int hi);

// The first empty slot from slot 1; 64 when slots 1 to 64 are all filled.
int firstEmptySlot(const PaletteSlots& palcolors);

// The number of swatch slots that shows the palette as it is: up to its
// last filled slot and one empty slot after it, at most 64 (1 when it is
// empty). A palette read from a file (loaded, or the settings file's) takes
// this count whatever count the file gave, so that every colour read is
// shown, can be selected and is written back.
int slotCountFor(const PaletteSlots& palcolors);

// Moves `numsquare` forward slot by slot until it stands on an empty slot or
// on slot 64.
void moveToFreeSlot(PaletteState& p);

// Puts `value` into the selected slot and moves the selection on to the
// next free slot (a pick, "White" or "Black").
void putColour(PaletteState& p, std::int32_t value);

// "Delete Color": acts only when more than one slot is shown and the
// selection is not on the last shown slot. The colours after the selected
// one move down one place (through `palcopy`, the editor's scratch copy),
// the count drops by one and the selection moves forward to an empty slot
// or the last shown one. False, changing nothing, when it does not act.
bool deleteColour(PaletteState& p, PaletteSlots& palcopy);

// "Shifter Color Upwards": acts only when the selection is past slot 1 and
// holds a colour; swaps it with the slot before, and the selection follows.
bool shiftUp(PaletteState& p);

// "Shift Color Downwards": acts only when the selection is before the last
// shown slot and it and the next slot both hold colours; swaps them, and the
// selection follows.
bool shiftDown(PaletteState& p);

// "Reset Colors": every slot empty, one slot shown, slot 1 selected.
void resetColours(PaletteState& p);

}  // namespace plorvane
