// Yarn scripts: the bytes compiled as a default-program file and as the
// story program, then every node played through, taking each choice's last
// option, for a bounded number of lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "campaign/story_scenes.hpp"
#include "dialogue/yarn_dialogue.hpp"
#include "dialogue/yarn_program.hpp"
#include "fuzz_support.hpp"

namespace {

void play_every_node(const std::shared_ptr<const dialogue::YarnProgram>& program) {
  for (const auto& node : program->nodes) {
    const std::string& title = node.first;  // clang 14 cannot capture a structured binding
    fuzz::expect_refusal_or_success([&] {
      dialogue::YarnDialogue talk(title, program);
      for (int shown = 0; shown < 200; ++shown) {
        const dialogue::Instruction* step = talk.next();
        if (!step) break;
        if (step->op == dialogue::Op::Choice) talk.choose(step->options.empty() ? 0 : step->options.size() - 1);
      }
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::as_text(data, size);
  fuzz::expect_refusal_or_success([&] {
    auto program = std::make_shared<const dialogue::YarnProgram>(dialogue::YarnProgram::from_text(text));
    play_every_node(program);
  });
  fuzz::expect_refusal_or_success([&] {
    std::shared_ptr<const dialogue::YarnProgram> story =
        std::make_shared<const dialogue::FinalYarnProgram>(dialogue::FinalYarnProgram::from_text(text));
    play_every_node(story);
    campaign::check_story_program(story);
  });
  // The file reader: byte-order mark, UTF-8 check and size cap.
  fuzz::expect_refusal_or_success([&] { dialogue::YarnProgram program(fuzz::write_scratch(text, ".yarn")); });
  return 0;
}
