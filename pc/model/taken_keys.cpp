// The log of the keys the programs took, and the counts that place each in a key script.
#include "pc/model/taken_keys.h"

#include "pc/model/machine.h"

namespace pc {

void note_key_found(Machine& m, bool by_test) {
    TakenKeyLog& log = m.taken_keys;
    // A key may be tested many times before it is read; front_taken lets only the first find be
    // logged, until note_front_key_left clears it.
    if (m.keys.empty() || log.front_taken) return;
    TakenKey k{m.keys.front(), TakenBy::wait, 0};
    if (by_test) {
        k.by = TakenBy::poll;
        // With tests_at_key at 100, a key found by test 107 gets count 7.
        k.count = m.key_waiting_tests - log.tests_at_key;
    }
    log.tests_at_key = m.key_waiting_tests;
    log.keys[log.taken % kTakenKeysKept] = k;
    log.taken++;
    log.front_taken = 1;
}

void note_front_key_left(Machine& m) { m.taken_keys.front_taken = 0; }

size_t taken_keys_locked(const Machine& m, uint32_t from, TakenKey* out, size_t capacity,
                         uint32_t* total, bool* lost) {
    const TakenKeyLog& log = m.taken_keys;
    *total = log.taken;
    *lost = from < log.taken && log.taken - from > kTakenKeysKept;
    // With 300 keys taken, key 44 is the oldest that can still be read; asking from 43 reports a
    // loss.
    if (*lost) return 0;
    size_t n = 0;
    for (uint32_t i = from; i < log.taken && n < capacity; ++i) out[n++] = log.keys[i % kTakenKeysKept];
    return n;
}

}  // namespace pc
