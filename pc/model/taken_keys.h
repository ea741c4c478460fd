// The keys the programs have taken since the machine was powered on, each with the moment it
// reached them in a key script's terms, so that a runner or a front end can write a script
// that gives every key again exactly where it was given (a page's link to what was done).
//
// A key counts as taken when a program first finds it at the front of the BIOS buffer:
//   wait   a program waiting for a key found it (a script gives it as a plain key),
//   poll   the N-th key-waiting test since the key before found it (poll:N), in a drawing
//          or an animation alike.
// Counts of key-waiting tests are the program's own, the same on the real clock and on the
// virtual one; counts of retrace starts are not (on the real clock a wait that begins inside
// a retrace sees one start more), so a key found during an animation is placed by its test
// too. The counts run from the moment the key before was given as a script gives it, so the
// script, played by pcrun or the page, puts each key in front of the program at the same
// test as here: what the program does with it is then the same.
#pragma once

#include "pc/model/model_only.h"

#include <cstddef>
#include <cstdint>

namespace pc {

struct Machine;

enum class TakenBy : uint8_t { wait = 0, poll = 1 };

struct TakenKey {
    uint16_t word;    // the BIOS word: (scan << 8) | character
    TakenBy by;
    uint64_t count;   // N of poll:N; 0 for a key taken by a wait
};

// The last kTakenKeysKept keys are kept.
inline constexpr uint32_t kTakenKeysKept = 256;

// The log in the machine (plain data; every field with the lock held).
struct TakenKeyLog {
    uint32_t taken;             // keys taken since power-on
    uint8_t front_taken;        // 1: the key at the front of the buffer is logged
    uint64_t tests_at_key;      // key_waiting_tests at the moment the last key was given
    TakenKey keys[kTakenKeysKept];  // key n at keys[n % kTakenKeysKept]
};

// The program's side, lock held: a program found the key at the front of the buffer (by a
// wait, or by a key-waiting test that was the machine's key_waiting_tests-th); the key at
// the front left the buffer.
void note_key_found(Machine& m, bool by_test);
void note_front_key_left(Machine& m);

// The reader's side, lock held: copies keys numbered `from` on (at most `capacity`) into
// `out` and returns how many; `*total` is the number taken so far. Returns 0 with `*lost`
// true when key `from` is no longer kept.
size_t taken_keys_locked(const Machine& m, uint32_t from, TakenKey* out, size_t capacity,
                         uint32_t* total, bool* lost);

}  // namespace pc
