// Scenarios that play one screen of the game along one of its paths (every
// message, frame and field it can write). The data tests replay them over
// the shipped pictures to check that the game's writes land on blank
// cells only; each phase's tests register the scenarios of its screens.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frontends/scripted/scripted_backend.h"
#include "listed_draws.h"

namespace kel::test {

struct ScreenScenario {
    std::string name;
    // Types the keys the path needs (keys may be left over; the run stops
    // when the piece returns or the program ends).
    std::function<void(ScriptedBackend&)> script;
    // Sets up `game` and plays the piece (a phase or a screen).
    std::function<void()> play;
    // The draws that put the piece on its path; the rest come from the PC's
    // generator seeded with 1.
    std::vector<Listed> draws = {};
};

std::vector<ScreenScenario>& screen_scenarios();

struct RegisterScenarios {
    explicit RegisterScenarios(std::vector<ScreenScenario> list) {
        for (auto& s : list) screen_scenarios().push_back(std::move(s));
    }
};

}  // namespace kel::test
