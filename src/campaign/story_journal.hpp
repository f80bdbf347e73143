#pragma once
// What the campaign writes down: the journal's entries for the story's
// places, finds and records, and the epilogue over the ending's picture.

#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign_state.hpp"
#include "campaign/research_journal.hpp"
#include "dialogue/yarn_program.hpp"

namespace campaign {

enum class Place;

// The entry for the first visit to a story place (the level object's id).
std::optional<JournalEntry> place_entry(Place place, const std::string& object_id);
// The entry for what a finished scene found; `record` is the record's text
// for the two record scenes. Nothing for scenes that find nothing.
std::optional<JournalEntry> find_entry(Scene scene, const dialogue::StoryVariables& variables,
                                       const std::string& record);
// The entry for Вера's beacon on the old hull, lit again at the last record.
JournalEntry hull_beacon_entry();

}  // namespace campaign
