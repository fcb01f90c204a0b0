// operations.h -- the operations on an LBR library, one implementation for
// library mode and the command-line front: open, make, lookup, add,
// extract, delete, undelete, reorganize and close.
//
// They work on a LibraryState and on handles of the DOS layer that the
// caller opened (a DOS path in library mode, a host path in the front), ask
// nothing and show nothing: each returns what happened, and the caller asks
// its questions and says what it means in its own words.  So a library is
// the same bytes whichever of the two made or changed it.
//
// Tag marks and the list's tag total are library mode's: the operations
// set a bad member's mark to NUL and leave every other mark alone.
#pragma once

#include <cstdint>

#include "filecaddy/library/library.h"

namespace filecaddy::lbr {

// Where member data passes through, a block at a time.
struct TransferBuffer {
    uint8_t* bytes;
    uint32_t size;
};

// ---------------------------------------------------------------- open, make, close

enum class OpenResult {
    kOpened,
    kNotALibrary,  // entry 0's length is not 1 to 64
    kMessedUp,     // the file is shorter than its own directory
    kReadFailed,   // a read of the directory failed
};

// Reads the directory of the library file on `handle` into `lib`, makes the
// members that run past the end of the file bad and counts the free,
// deleted and bad slots; marks become blank (NUL for bad members).  Only a
// directory read whole opens the library (lib_handle becomes `handle`);
// otherwise `lib` stays closed and the handle is still the caller's to
// close, also when a critical error cuts the reading off.
OpenResult open(LibraryState& lib, int handle, bool read_only);

// Makes a new library on `handle`, an empty file open for writing: a
// directory for `slots` requested slots (1 to 256), every slot free and
// entry 0 with blanks for its name, as readers of other programs expect.
// true: the directory is written and `lib` is open on the handle; false:
// the write failed or was short, and `lib` stays closed.
bool make(LibraryState& lib, int handle, int slots);

// Writes the directory back at the start of the file: a directory that
// differs from what the file holds gets its new CRC first, one that does
// not is written as it was.  false when the write failed or was short.  A
// library opened for reading only is never written (true at once).
bool write_directory(LibraryState& lib);

// Writes the directory back (as write_directory) and closes the file; the
// library is closed afterwards whatever happened.  false when the
// directory could not be written.
bool close(LibraryState& lib);

// ---------------------------------------------------------------- lookup

// The slot of the active, deleted or bad member named `fcb` (11 bytes), or
// 0 when there is none.
int slot_named(const LibraryState& lib, const char fcb[11]);
// The first free slot, or 0 when every slot is taken.
int first_free_slot(const LibraryState& lib);
// The fewest slots a reorganized library can have: entry 0's place, the
// active and bad members, and any slot of a status not counted.
int slots_needed(const LibraryState& lib);

// ---------------------------------------------------------------- members

enum class AddResult {
    kStored,
    kTooLarge,     // its first record or its length would not fit in the entry
    kReadFailed,   // the source could not be read
    kWriteFailed,  // the library could not be written (a full disk)
};
struct Added {
    AddResult result;
    uint16_t index;   // where the member starts (or would have)
    uint16_t length;  // its records
};

// Whether a file of `size` bytes can be added: its first record (the end
// of the library file) and its length fit in an entry.
bool member_fits(const LibraryState& lib, uint32_t size);

// Stores `size` bytes of the file on `source` as the member named `fcb` in
// `slot`, a free slot or the slot of the member it replaces: at the end of
// the library file, in whole records, the last filled up with zero bytes,
// with its CRC in the entry.  kStored: the slot is an active member with
// the new data and the counts have moved.  Otherwise the slot and the
// counts are as they were and the records written are cut off the file
// again, so that a member being replaced stays whole.
Added add_member(LibraryState& lib, int slot, const char fcb[11], int source, uint32_t size,
                 TransferBuffer buffer);

// Records that the member named `fcb` could not be stored whole in `slot`
// (`attempt` is what add_member returned): a slot that held no member
// (free) becomes a bad member of that name, the counts moving; a bad slot
// stays bad.  Library mode does this to show the user where an Add failed.
void mark_unfinished(LibraryState& lib, int slot, const char fcb[11], const Added& attempt);

// Copies every record of the active member in `slot` to the file on
// `output`.  kReadFailed also when the library ends before the member does.
enum class Transfer { kDone, kReadFailed, kWriteFailed };
Transfer extract_member(const LibraryState& lib, int slot, int output, TransferBuffer buffer);

// An active member becomes deleted; false (nothing changed) for any other
// slot.
bool delete_member(LibraryState& lib, int slot);
// A deleted member becomes active; false (nothing changed) for any other
// slot.
bool undelete_member(LibraryState& lib, int slot);

// ---------------------------------------------------------------- reorganize

// A library is reorganized into a new file in two steps: its new directory
// is written, then its active members are packed behind it.

// Writes the directory of a new library of `slots` requested slots
// (slots_needed to 256) at the start of `to`, an empty file open for
// writing: every slot free, entry 0 carrying the other bytes of `lib`'s
// entry 0.  `fresh` is room for the new directory.  false when the write
// failed or was short.
bool start_reorganized(const LibraryState& lib, int slots, int to, LibraryEntry* fresh);

enum class Packed {
    kDone,
    kReadFailed,   // a member could not be read from the library
    kWriteFailed,  // a member or the final directory could not be written
    kTooLarge,     // the members do not fit behind the new directory
};
// Copies every active member of `lib`, in slot order, behind the directory
// start_reorganized wrote to `to`, each starting where the file ends and
// taking the next slot of `fresh` (its entry's bytes 16 to 31, its CRC
// among them, carried with it), then writes that directory again.
// `announce`, when given, hears of each member before it is copied.  `lib`
// is not changed.
Packed pack_members(const LibraryState& lib, int to, LibraryEntry* fresh, TransferBuffer buffer,
                    void (*announce)(const LibraryEntry& member));

}  // namespace filecaddy::lbr
