// The random reigns of the soak, shared by the tests that play many of
// them: the mix of keys of a player who presses keys at random, and saved
// games of random moments for the load offer.
#pragma once
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/scripted/headless_player.h"

namespace kel::test {

// Presses keys at random: mostly digits, Enter and the offered answers,
// now and then a stray key, an extended key or Esc. Keys come after a
// random pause, so spinner fields and the snowfall see them arrive.
extern const HeadlessPlayer::KeyMix random_keys;

// The name of every phase of the turn and of every ending the turn's
// observer is told of (phase_trace.h).
extern const std::vector<std::string_view> every_phase;

// A saved game of a random moment of some reign, named by a number the
// player may type at the load offer. With sometimes_late_on_bad_terms, one
// in four is a late reign on bad terms with a small neighbour: the terror
// attack's screen comes only then.
void write_random_save(const std::string& name, std::mt19937& rng, bool sometimes_late_on_bad_terms = false);

}  // namespace kel::test
