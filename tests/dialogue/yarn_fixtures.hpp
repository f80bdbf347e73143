#pragma once
// Small Yarn programs made from text, and a transcript of a dialogue run to
// its end, for the interpreter's tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogue/yarn_dialogue.hpp"

namespace fixtures {

using dialogue::FinalYarnProgram;
using dialogue::YarnProgram;

inline std::shared_ptr<const YarnProgram> plain_program(const std::string& text) {
  return std::make_shared<const YarnProgram>(YarnProgram::from_text(text));
}
inline std::shared_ptr<const YarnProgram> story_program(const std::string& text) {
  return std::make_shared<const FinalYarnProgram>(FinalYarnProgram::from_text(text));
}

// The message an action is refused with; empty when it is not.
template <class Action>
std::string refusal(Action action) {
  try {
    action();
  } catch (const dialogue::YarnError& e) {
    return e.what();
  }
  return "";
}

// The message a program refuses to load with; empty when it loads.
template <class Program>
std::string load_refusal(const std::string& text) {
  try {
    Program::from_text(text);
  } catch (const dialogue::YarnError& e) {
    return e.what();
  }
  return "";
}

// What the dialogue shows until it ends, lines and choices separated by " / ";
// a choice shows as "[first|second]" and is answered from `answers` in order.
// When the answers run out the transcript ends with "…" at that choice.
inline std::string transcript(dialogue::YarnDialogue& d, const std::vector<std::size_t>& answers = {}) {
  std::string out;
  std::size_t answered = 0;
  for (int shown = 0; shown < 200; ++shown) {
    const dialogue::Instruction* item = d.next();
    if (item == nullptr) return out;
    if (!out.empty()) out += " / ";
    if (item->op == dialogue::Op::Say) {
      out += item->text;
      continue;
    }
    out += "[";
    for (std::size_t i = 0; i < item->options.size(); ++i) out += (i ? "|" : "") + item->options[i].text;
    out += "]";
    if (answered == answers.size()) return out + " …";
    d.choose(answers[answered++]);
  }
  return out + " (no end)";
}

// A one-node program's transcript from its start.
inline std::string run_plain(const std::string& body, const std::vector<std::size_t>& answers = {}) {
  dialogue::YarnDialogue d("Start", plain_program("title: Start\n---\n" + body));
  return transcript(d, answers);
}

}  // namespace fixtures
